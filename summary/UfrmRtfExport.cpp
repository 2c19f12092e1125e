// The summary editor's "Open in another program": save the document where the
// export window says, then hand it to the program it names.
#include "summary/UfrmRtf.h"

#include "base/UMessages.h"
#include "summary/ULaunch.h"
#include "summary/URtfWriter.h"
#include "summary/UfrmSummaryExport.h"

#include <QSaveFile>
#include <QTextEdit>

namespace merlow {
namespace {

// Written unbuffered, so a full disk shows in the write itself and not only
// in a flush that the commit would not report; the old file stays until the
// whole new one is on disk.
QString WriteExport(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason.isEmpty() ? QStringLiteral("not all of it could be written") : reason;
    }
    return file.commit() ? QString() : file.errorString();
}

} // namespace

void TfrmRtf::ToolButton_ExportClick() {
    QString target;
    QString parameters;
    QString path;
    {
        TfrmSummaryExport window(this);
        window.TakeSettings();
        if (ShowExportWindow)
            ShowExportWindow(window);
        else
            window.exec();
        target = window.LaunchTarget;
        parameters = window.LaunchParameters;
        path = window.ExportPath;
    }
    if (target.isEmpty())
        return;
    // A file that could not be written is never opened: the old one would be.
    if (const QString reason = WriteExport(path, WriteRtf(*Editor->document())); !reason.isEmpty()) {
        ShowMessage({kMessageTitle, QStringLiteral("Cannot export the summary to ") + path + QStringLiteral(": ") + reason,
                     MessageIcon::Error, MessageButtons::Ok});
        return;
    }
    // The file just written is a document, never a program to run.
    if (target == path)
        OpenDocument(path);
    else
        Launch(target, parameters);
}

} // namespace merlow
