// MERLOW: calibration and monitoring of the TOLVEX power module.

#include "app/AppSetup.h"
#include "app/WindowClass.h"
#include "app/MainWindow.h"
#include "base/DetachedRun.h"
#include "base/ProgramFolders.h"
#include "base/MessageBoxes.h"
#include "base/StopSignals.h"
#include "settings/KeyStore.h"

#include <QApplication>
#include <QCommandLineParser>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

using namespace merlow;
using namespace merlow::app;

namespace {

const char* kHelp =
    "Usage: merlow [OPTION]...\n"
    "Calibration and monitoring utility for the TOLVEX forward/reflected power module:\n"
    "live watts, SWR and bar meters from the module's serial line, calibrations built,\n"
    "saved and uploaded, the calibration summary, and internet updates.\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "  -V, --version  output version information and exit\n"
    "\n"
    "Qt's own options (such as -platform NAME) are accepted. Settings are kept in\n"
    "~/.config/Dalmo/MerLow.conf, your calibrations in ~/.local/share/Dalmo/MerLow/Caldata\n"
    "and temporary files in ~/.cache/merlow/Temp.\n";

// Answered before the application object exists: no display is needed.
bool AnsweredFromCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            std::printf("merlow %s\n", qPrintable(ProgramVersion));
            return true;
        }
    }
    return false;
}

// What is left once Qt has taken its own options (-platform and the like):
// an option merlow does not know is refused as Qt's parser refuses it.
void RefuseUnknownOptions(const QApplication& app) {
    QCommandLineParser parser;
    parser.addOptions({{{QStringLiteral("h"), QStringLiteral("help")}, QString()},
                       {{QStringLiteral("V"), QStringLiteral("version")}, QString()}});
    parser.process(app); // ends the program with status 1 on an unknown option
}

} // namespace

int main(int argc, char** argv) {
    if (AnsweredFromCommandLine(argc, argv))
        return 0;
    TakeHomeFromPasswordDatabase();
    QApplication app(argc, argv);
    RefuseUnknownOptions(app);
    SetUpApplication();

    if (AnotherInstanceRunning("TfrmMain", QStringLiteral("MERLOW"))) {
        MessageBoxes()({kMessageTitle, QStringLiteral("Another instance of MERLOW is already running"),
                        MessageIcon::Warning, MessageButtons::Abort});
        return 1; // this copy did not run
    }
    // Asked to end (a logout, kill, Ctrl-C where it was started): the window
    // closes as by its own exit, so the port is let go and nothing is asked.
    int stopSignal = 0;
    int status = 0;
    {
        const StopSignals stop({SIGINT, SIGTERM, SIGHUP}, [&stopSignal](int sig) {
            if (stopSignal == 0)
                stopSignal = sig;
            QApplication::exit(128 + sig);
        });
        MainWindow window(config::SettingsStore(settings::UserStoreFile()), MessageBoxes());
        if (const QString why = ListenAsInstance(&window, "TfrmMain", window.windowTitle()); !why.isEmpty())
            std::fprintf(stderr, "merlow: another copy started now will not find this one: %s\n", qPrintable(why));
        window.show();
        status = QApplication::exec();
    }
    // The window is gone; a broker that answers still hears "offline".
    DetachedRun::LetFinish(std::chrono::seconds(2));
    EndBySignal(stopSignal);
    return status;
}
