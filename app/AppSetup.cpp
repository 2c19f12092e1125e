#include "app/AppSetup.h"

#include "app/About.h"
#include "app/ToolTipPause.h"
#include "base/ProgramFolders.h"

#include <QApplication>
#include <QIcon>

namespace merlow::app {

void SetUpApplication() {
    QApplication::setApplicationName(QStringLiteral("merlow"));
    QApplication::setApplicationVersion(ProgramVersion);
    // The task bar's title "MERLOW" is the desktop entry's name; the entry
    // is found by this name (and by the window class "TfrmMain" on X11).
    QGuiApplication::setDesktopFileName(QStringLiteral("merlow"));
    QApplication::setWindowIcon(QIcon(ProgramPixmap(64)));
    InstallToolTipPause(qApp);
}

} // namespace merlow::app
