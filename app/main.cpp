// MERLOW: calibration and monitoring of the TOLVEX power module.

#include "app/UAppSetup.h"
#include "app/UWindowClass.h"
#include "app/UfrmMain.h"
#include "base/UGlobals.h"
#include "base/UMessages.h"
#include "settings/UIniData.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>

using namespace merlow;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpApplication();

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
    if (const QString why = ListenAsInstance(&frmMain, "TfrmMain", frmMain.windowTitle()); !why.isEmpty())
        std::fprintf(stderr, "merlow: another copy started now will not find this one: %s\n", qPrintable(why));
    frmMain.show();
    return QApplication::exec();
}
