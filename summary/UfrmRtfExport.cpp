// The summary editor's "Open in another program": save the document where the
// export window says, then hand it to the program it names.
#include "summary/UfrmRtf.h"

#include "summary/ULaunch.h"
#include "summary/UfrmSummaryExport.h"

namespace merlow {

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
    if (!SaveTo(path))
        return;
    Launch(target, parameters);
}

} // namespace merlow
