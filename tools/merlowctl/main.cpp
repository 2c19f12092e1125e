// merlowctl: the calibration files, conversions and the module link from a
// shell, built on the same core as the program.

#include "Cli.h"

#include "base/UGlobals.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace {

const char* kUsage =
    "usage: merlowctl VERB ...\n"
    "       merlowctl --help | --version\n"
    "  show FILE                       print a calibration file as JSON\n"
    "  make OUT [--watts-led W] [--watts-db W] [--mismatch W] [--comment TEXT] ADC:WATTS ...\n"
    "                                  write a calibration from entered points\n"
    "                                  (\\n in TEXT starts a new line)\n"
    "  watts FWDFILE REFFILE FWDCOUNT REFCOUNT\n"
    "                                  what the main window shows for two counts, as JSON\n"
    "  monitor PORT [--fwd FILE] [--ref FILE] [--csv] [--count N]\n"
    "                                  poll the module as the main window does\n"
    "  settings                        print the stored settings as the program loads them\n"
    "  normalise FILE [-o OUT]         the table and LED thresholds of FILE's points\n"
    "  message FILE --forward|--reflected\n"
    "                                  the upload message and its checksum\n"
    "  send PORT FILE --forward|--reflected\n"
    "                                  upload FILE's calibration to the module on PORT\n"
    "  summary FWDFILE REFFILE [-o OUT] [--pdf OUT.pdf] [--colour|--mono] [--tab-unit N]\n"
    "                                  the calibration summary as RTF (colour from the\n"
    "                                  settings, tab unit 40 unless given); --pdf prints it\n"
    "                                  into a PDF with the stored summary page settings\n"
    "  update check [--password-stdin] look for an update as the update window does, as JSON\n"
    "  update get DIR [--password-stdin] [--key PEM]\n"
    "                                  download and verify the installer into DIR; never starts it\n";

// Printing needs fonts and a paint engine, hence a GUI application; every
// other verb runs on a plain core application, with or without a display.
bool NeedsGui(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) != "summary")
        return false;
    for (int i = 2; i < argc; ++i)
        if (std::string_view(argv[i]) == "--pdf")
            return true;
    return false;
}

std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    if (!NeedsGui(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    const auto app = MakeApplication(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const std::map<QString, std::function<int(const QStringList&)>> verbs = {
        {"show", RunShow}, {"make", RunMake}, {"watts", RunWatts}, {"monitor", RunMonitor}, {"settings", RunSettings},
        {"normalise", RunNormalise}, {"message", RunMessage}, {"send", RunSend},
        {"summary", RunSummary},     {"update", RunUpdate}};
    if (!args.isEmpty() && args[0] == "--version") {
        std::printf("merlowctl %s\n", qPrintable(merlow::ProgramVersion));
        return 0;
    }
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? 2 : 0;
    }
    const auto verb = verbs.find(args.takeFirst());
    if (verb == verbs.end()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        return verb->second(args);
    } catch (const CliError& e) {
        std::fprintf(stderr, "merlowctl: %s\n", qPrintable(e.message));
        return e.code;
    }
}
