// MERLOW: calibration and monitoring of the TOLVEX power module.

#include "app/About.h"
#include "app/UWindowClass.h"
#include "app/UfrmMain.h"
#include "base/UGlobals.h"
#include "base/UMessageBoxUi.h"
#include "base/UMessages.h"
#include "settings/UIniData.h"

#include <QApplication>
#include <QScreen>
#include <QIcon>

using namespace merlow;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("merlow"));
    QApplication::setApplicationDisplayName(QStringLiteral("MERLOW"));
    QApplication::setApplicationVersion(ProgramVersion);
    QApplication::setWindowIcon(QIcon(ProgramPixmap(64)));
    InstallMessageBoxes();

    if (AnotherInstanceRunning("TfrmMain", QStringLiteral("MERLOW"))) {
        ShowMessage({kMessageTitle, QStringLiteral("Another instance of MERLOW is already running"),
                     MessageIcon::Warning, MessageButtons::Abort});
        return 0;
    }
    SetScreenSizeProvider([]() -> std::optional<QSize> {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            return screen->size();
        return std::nullopt;
    });

    TfrmMain frmMain;
    ListenAsInstance(&frmMain, "TfrmMain", frmMain.windowTitle());
    frmMain.show();
    return QApplication::exec();
}
