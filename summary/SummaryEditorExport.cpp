// The summary editor's "Open in another program": save the document where the
// export window says, then hand it to the program it names.
#include "summary/SummaryEditor.h"

#include "base/CheckedWrite.h"
#include "base/Messages.h"
#include "summary/Launch.h"
#include "richtext/RtfWriter.h"
#include "summary/ExportWindow.h"

#include <QTextEdit>

namespace merlow::summary {
void SummaryEditor::OpenExport() {
    QString target;
    QString parameters;
    QString path;
    {
        ExportWindow window(settings_.Export, messages_, this);
        window.TakeSettings();
        if (services_->showExportWindow)
            services_->showExportWindow(window);
        else
            window.exec();
        target = window.LaunchTarget;
        parameters = window.LaunchParameters;
        path = window.ExportPath;
        if (window.KeptSettings) {
            settings_.Export = *window.KeptSettings;
            KeptExportSettings = settings_.Export;
        }
    }
    if (target.isEmpty())
        return;
    // A file that could not be written is never opened: the old one would be.
    if (const Result<> written = WriteFileChecked(path, richtext::WriteRtf(*Editor->document())); !written) {
        messages_({kMessageTitle,
                   QStringLiteral("Cannot export the summary to ") + path + QStringLiteral(": ") + written.error(),
                     MessageIcon::Error, MessageButtons::Ok});
        return;
    }
    // The file just written is a document, never a program to run.
    if (target == path)
        OpenDocument(path, services_->openDocument);
    else
        Launch(target, parameters, services_->openDocument);
}

} // namespace merlow::summary
