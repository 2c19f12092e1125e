// merlowctl: the calibration files, conversions and the module link from a
// shell, built on the same core as the program.

#include "Cli.h"

#include "base/ProgramFolders.h"
#include "base/StopSignals.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

using namespace merlow::cli;

namespace {

// One line of the help. A verb with several forms has one of these for each.
struct Usage {
    const char* synopsis;
    const char* description; // lines apart by "\n"
};

// run gets the words after the verb's name and returns the exit status; it may also throw
// CliError, which Run turns into a message and a status.
struct Verb {
    const char* name;
    int (*run)(const QStringList& args);
    std::vector<Usage> usage;
};

const std::vector<Verb>& Verbs() {
    // Built at the first call and kept until the program ends, so the pointer FindVerb returns
    // stays valid. The order here is the order of the full help.
    static const std::vector<Verb> verbs = {
        {"show", RunShow, {{"show FILE", "print a calibration file as JSON"}}},
        {"make", RunMake,
         {{"make OUT [--watts-led W] [--watts-db W] [--mismatch W] [--comment TEXT] ADC:WATTS ...",
           "write a calibration from entered points\n(\\n in TEXT starts a new line)"}}},
        {"watts", RunWatts,
         {{"watts FWDFILE REFFILE FWDCOUNT REFCOUNT", "what the main window shows for two counts, as JSON"}}},
        {"monitor", RunMonitor,
         {{"monitor PORT [--fwd FILE] [--ref FILE] [--csv] [--count N]",
           "poll the module as the main window does"},
          {"monitor PORT ... --alarm-swr X [--arm-watts W] [--exit-on-alarm]",
           "also watch the SWR: ALARM on standard error after\n3 readings in a row at X (1.1..10.0) or above with\n"
           "at least W forward watts (default 1); --csv adds the\ncolumn alarm; --exit-on-alarm ends with status 3"},
          {"monitor PORT ... --mqtt URL [--mqtt-rate N] [--mqtt-password-stdin]",
           "also publish the readings to an MQTT broker:\nURL is mqtt://[USER@]HOST[:PORT]/PREFIX or mqtts://...;\n"
           "PREFIX/reading as JSON, N a second (default 5),\nPREFIX/status retained; the password from the\n"
           "keyring or one line of standard input"},
          {"monitor PORT ... --rig URL [--follow-band] [--unkey-on-alarm]",
           "also read the radio's frequency through Hamlib: URL is\nrigctld://HOST[:PORT] or hamlib:MODEL:DEVICE[?baud=N];\n"
           "--csv adds the columns freq_hz and set; --follow-band\nconverts with the calibration set of the band;\n"
           "--unkey-on-alarm unkeys the radio when the alarm trips"}}},
        {"capture", RunCapture,
         {{"capture PORT --reference URL --direction fwd|ref --points N [--settle S] [--query Q] [--unit W|dBm] "
           "[--offset-db DB] [--average A] [-o FILE]",
           "capture N (6..31) calibration points against a reference\nmeter (tcp://HOST[:PORT], serial:DEVICE[?baud=N],\n"
           "usbtmc:DEVICE), each once both readings settle, into\nrows 2 on (row 1 is 0 counts, 0 W); writes the "
           "normalised\ncalibration to FILE. DB (default 0) is added to every\nreading for the attenuator, coupler "
           "and cable before\nthe sensor; each reading is the mean of A answers (1..100)"}}},
        // Raw counts captured, and shown again through other calibrations.
        {"record", RunRecord,
         {{"record PORT OUT [--seconds N]",
           "write every frame's raw counts with its time\n(until interrupted unless N is given)"}}},
        {"replay", RunReplay,
         {{"replay IN [--fwd FILE] [--ref FILE] --csv",
           "the rows monitor --csv prints for a recording's\n(or a reading log's) counts through these calibrations"}}},
        {"settings", RunSettings, {{"settings", "print the stored settings as the program loads them"}}},
        {"sets", RunSets,
         {{"sets list [--json]", "the calibration sets the program keeps"},
          {"sets add NAME --from F --to F --fwd FILE --ref FILE [--note TEXT]",
           "keep a copy of two calibrations for frequencies F to F\n(Hz, or with k or M: 14.35M); ranges may not overlap"},
          {"sets remove NAME", "forget a set"},
          {"sets export NAME FILE", "one set as a file another installation imports"},
          {"sets import FILE", "keep the set in FILE"},
          {"sets upload NAME PORT", "upload the set's forward, then its reflected calibration"}}},
        {"uploads", RunUploads,
         {{"uploads [--csv]", "every upload to the module, oldest first, as JSON lines\n(or the history's CSV)"}}},
        {"normalise", RunNormalise, {{"normalise FILE [-o OUT]", "the table and LED thresholds of FILE's points"}}},
        {"message", RunMessage,
         {{"message FILE --forward|--reflected", "the upload message and its checksum"}}},
        {"send", RunSend,
         {{"send PORT FILE --forward|--reflected", "upload FILE's calibration to the module on PORT"}}},
        {"summary", RunSummary,
         {{"summary FWDFILE REFFILE [-o OUT] [--pdf OUT.pdf] [--colour|--mono] [--tab-unit N]",
           "the calibration summary as RTF (colour from the\nsettings, tab unit 40 unless given); --pdf prints it\n"
           "into a PDF with the stored summary page settings"}}},
        {"update", RunUpdate,
         {{"update check [--password-stdin] [--stall-seconds N]",
           "look for an update as the update window does, as JSON"},
          {"update get DIR [--password-stdin] [--key PEM] [--stall-seconds N]",
           "download and verify the installer into DIR; never starts it;\n"
           "N: end a transfer that receives nothing for N seconds\n(default 30, the installer 60)"}}},
    };
    return verbs;
}

// "  SYNOPSIS   description", the description in a column of its own.
void AppendUsage(std::string& text, const Usage& u) {
    // "  show FILE" has 11 characters and gets 23 spaces, so its description starts after 34. A
    // synopsis of 33 still leaves one space between the two; from 34 on, the description moves to
    // a line of its own.
    constexpr size_t kColumn = 34;
    std::string synopsis = std::string("  ") + u.synopsis;
    text += synopsis;
    if (synopsis.size() + 1 <= kColumn)
        text += std::string(kColumn - synopsis.size(), ' ');
    else
        text += '\n' + std::string(kColumn, ' ');
    // Each line break in a description is followed by 34 spaces, which keeps its further lines in
    // the column.
    for (const char c : std::string_view(u.description))
        text += c == '\n' ? '\n' + std::string(kColumn, ' ') : std::string(1, c);
    text += '\n';
}

std::string FullUsage() {
    std::string text = "usage: merlowctl VERB ...\n"
                       "       merlowctl --help | --version\n";
    for (const Verb& verb : Verbs())
        for (const Usage& u : verb.usage)
            AppendUsage(text, u);
    return text;
}

std::string VerbUsage(const Verb& verb) {
    std::string text;
    // The text is empty only for the first form, which gets "usage: "; the others get seven
    // spaces, the same width, so the commands line up. The loop after this one lists the forms
    // again with their descriptions.
    for (const Usage& u : verb.usage)
        text.append(text.empty() ? "usage: " : "       ").append("merlowctl ").append(u.synopsis).append(1, '\n');
    for (const Usage& u : verb.usage)
        AppendUsage(text, u);
    return text;
}

// The name must match exactly, case included; nullptr means there is no such verb.
const Verb* FindVerb(const QString& name) {
    for (const Verb& verb : Verbs())
        if (name == QLatin1String(verb.name))
            return &verb;
    return nullptr;
}

// Looks at every word after the verb, so an option's value counts too: make OUT --comment -h
// prints the help and writes nothing.
bool AsksForHelp(const QStringList& args) {
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

// Printing needs fonts and a paint engine, hence a GUI application; every
// other verb runs on a plain core application, with or without a display.
bool NeedsGui(int argc, char** argv) {
    // Works on the raw argv because the answer decides which application object to make, and Qt's
    // own list of arguments needs that object first.
    if (argc < 2 || std::string_view(argv[1]) != "summary")
        return false;
    for (int i = 2; i < argc; ++i)
        if (std::string_view(argv[i]) == "--pdf")
            return true;
    return false;
}

// argc is taken by reference and passed on as such: Qt keeps the reference, so it must be main's
// own variable, which outlives the application, and not a local copy.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    if (!NeedsGui(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // With neither display variable set, the GUI application would find no screen to connect to
    // and end the program. The offscreen platform needs none. It must be chosen before the
    // constructor below, which loads the platform, and it replaces a QT_QPA_PLATFORM set by the
    // user.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

int Run(QStringList args) {
    if (!args.isEmpty() && (args[0] == "--version" || args[0] == "-V")) {
        PrintLine("merlowctl " + merlow::ProgramVersion.toUtf8());
        return 0;
    }
    // No verb at all is a mistake: the help goes to standard error with status 2, so a script
    // reading the output gets nothing. When asked for, the same text goes to standard output with
    // status 0.
    if (args.isEmpty()) {
        std::fputs(FullUsage().c_str(), stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        PrintText(QByteArray::fromStdString(FullUsage()));
        return 0;
    }
    // Leaves in args only what belongs to the verb, so that show FILE reaches RunShow as a single
    // word.
    const QString name = args.takeFirst();
    const Verb* verb = FindVerb(name);
    if (!verb) {
        // A name with a leading dash is called an option in the message: "--foo" gives unknown
        // option "--foo".
        std::fprintf(stderr, "merlowctl: unknown %s \"%s\"\n%s", name.startsWith('-') ? "option" : "verb",
                     qPrintable(name), FullUsage().c_str());
        return 2;
    }
    // Comes before the verb runs, so help needs no valid file or port.
    if (AsksForHelp(args)) {
        PrintText(QByteArray::fromStdString(VerbUsage(*verb)));
        return 0;
    }
    try {
        return verb->run(args);
    } catch (const CliError& e) {
        // The exception has unwound the verb by now, so its local objects are destroyed, such as
        // the temporary folder of update check. An error with no message prints nothing and only
        // sets the status.
        if (!e.message.isEmpty())
            std::fprintf(stderr, "merlowctl: %s\n", qPrintable(e.message));
        return e.code;
    }
}

} // namespace

int main(int argc, char** argv) {
    merlow::TakeHomeFromPasswordDatabase();
    auto app = MakeApplication(argc, argv);
    // arguments() needs the application made above; mid(1) drops the program's own name. The
    // status main returns is the one FinishOutput gives back for Run's.
    const int status = FinishOutput(Run(QCoreApplication::arguments().mid(1)));
    // Destroyed by hand because a process that ends by a signal in the call below would not run
    // main's destructors.
    app.reset();
    // Stopped by a signal once everything was let go: the caller sees that
    // signal, as without the cleaning up.
    merlow::EndBySignal(StopSignalTaken());
    return status;
}
