// merlowctl update: the internet update's look and download from a shell,
// through the same flow as the update window. Never starts an installer.

#include "Cli.h"
#include "update/UpdateKey.h"
#include "JsonOut.h"

#include "update/UpdateFlow.h"
#include "update/UpdateServices.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace merlow::cli {

using namespace merlow;
using namespace merlow::update;

namespace {

const char* kUpdateUsage = "usage: merlowctl update check [--password-stdin] [--stall-seconds N]\n"
                           "       merlowctl update get DIR [--password-stdin] [--key PEM] [--stall-seconds N]";

// Brings both two-character line ends down to one newline. The order matters: "\n\r\n\r" becomes
// "\n\n" this way, while replacing "\r\n" first would leave a stray "\r" at the end.
void PrintError(const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\n\r"), QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "merlowctl: %s\n", qPrintable(line));
}

// The window would ask; a shell goes on with the defaults and says so.
bool ReadParamsOrDefaults(UpdateParameters& reg) {
    const QString keyFile = SystemUpdateKeyFile();
    if (ReadUpdateKey(keyFile, reg))
        return true;
    PrintError(QStringLiteral("the machine-wide update key cannot be opened (") + keyFile +
               QStringLiteral("); going on with the built-in defaults"));
    // The defaults replace the whole of reg, so nothing from a failed read stays in it. Both paths
    // return true: the flow is never told that the key was missing.
    reg = DefaultUpdateParameters();
    return true;
}

// Global because a signal handler is passed only the signal's number. ReadPasswordLine fills it
// before it installs the handler.
termios echoingTerminal{};

// Ctrl-C at the prompt gives the terminal its echo back.
void RestoreEchoAndEnd(int sig) {
    tcsetattr(STDIN_FILENO, TCSANOW, &echoingTerminal);
    // With the default action back, raising the signal again ends the tool by that signal, and the
    // calling shell sees it as such.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

QString ReadPasswordLine(const char* prompt) {
    // Without a terminal, as with a pipe, there is no prompt and no change of echo: the line is
    // just read.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &echoingTerminal) == 0;
    if (tty) {
        termios quiet = echoingTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // The handlers go in before the echo goes off; the other way round, Ctrl-C between the two
        // steps would leave the shell without echo.
        std::signal(SIGINT, RestoreEchoAndEnd);
        std::signal(SIGTERM, RestoreEchoAndEnd);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::fputs(prompt, stderr);
    }
    std::string line;
    // The newline is dropped. Input that ends at once gives an empty password, not an error.
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &echoingTerminal);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        // The user's Enter was not echoed, so the cursor is still on the prompt's line.
        std::fputc('\n', stderr);
    }
    return QString::fromStdString(line);
}

namespace {

// What the tool may have written into its folder, removed when it fails or
// is interrupted: a half or unverified installer is never left to be started.
struct Leftovers {
    // Not owned. The paths are asked of the flow only when Remove runs, so a copy taken before the
    // download, like the one in CleanUpOnSignals, still finds the files named later.
    const UpdateFlow* flow = nullptr;
    QString folder;
    bool madeFolder = false;
    void Remove() const {
        for (const QString& path : {flow->InstallerPath(), flow->SignaturePath(), flow->InfoFilePath()})
            if (!path.isEmpty() && QFileInfo(path).isFile())
                QFile::remove(path);
        if (madeFolder)
            QDir().rmdir(folder); // only when nothing else is in it
    }
};

// Carries a signal from its handler to the event loop: OnSignal writes to end 1, the notifier
// watches end 0.
int signalPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions. write is one; cancelling a transfer or
// removing files is not, so only the signal's number goes through the pipe, SIGTERM as the byte
// 15.
void OnSignal(int sig) {
    const char c = static_cast<char>(sig);
    [[maybe_unused]] const ssize_t n = write(signalPipe[1], &c, 1);
}

// SIGINT, SIGTERM and SIGHUP end the transfer and remove what it was
// writing, then end the tool by that signal.
void CleanUpOnSignals(UpdateFlow& flow, const Leftovers& leftovers) {
    if (pipe(signalPipe) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
    // The notifier fires only while an event loop runs, as in WaitWhile. The flow is its parent
    // and deletes it.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &flow);
    QObject::connect(notifier, &QSocketNotifier::activated, &flow, [&flow, leftovers] {
        char sig = 0;
        if (read(signalPipe[0], &sig, 1) != 1)
            return;
        // The transfer must have ended before Remove, or it could still be writing to a file that
        // is being deleted.
        flow.Transfer().Cancel();
        flow.Transfer().Wait(); // the transfer removes its own part file
        leftovers.Remove();
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    });
}

// Runs the event loop until the flow has left `busy`.
void WaitWhile(UpdateFlow& flow, UpdateFlow::State busy) {
    // A flow that has already left the state may send no further stateChanged, and the loop would
    // then wait for ever.
    if (flow.CurrentState() != busy)
        return;
    QEventLoop loop;
    // The loop is the connection's context, so the connection ends with it when this function
    // returns.
    QObject::connect(&flow, &UpdateFlow::stateChanged, &loop, [&](UpdateFlow::State s) {
        if (s != busy)
            loop.quit();
    });
    loop.exec();
}

void PrintCheck(const UpdateFlow& flow) {
    const UpdateParameters& r = flow.Parameters();
    const UpdateInfo& i = flow.Info();
    JsonOut json;
    json.Text("ftphost", r.ftphost)
        .Text("ftplogin", r.ftplogin)
        .Text("ftpdir", r.ftpdir)
        .Text("updateinfo", r.updateinfo)
        .Text("localversion", i.localversion)
        .Text("localdescription", i.localdescription)
        .Text("installername", i.installername)
        .Text("newversion", i.newversion)
        .Text("description", i.description)
        .Text("versionmsg1", i.versionmsg1)
        .Text("versionmsg2", i.versionmsg2)
        .Text("msga", i.msga)
        .Text("msgb", i.msgb)
        .Text("msgc", i.msgc)
        .Text("msgd", i.msgd)
        .Text("msge", i.msge)
        .Text("msgf", i.msgf)
        .Text("actionmsg", i.actionmsg)
        .Text("scripturl", i.scripturl)
        .Bool("newer", IsNewerVersion(i.newversion, i.localversion));
    PrintLine(json.Finish());
}

int Get(UpdateFlow& flow) {
    flow.SetDownloadOnly(true);
    QString shown;
    // Connected before GetUpdate so that the first progress is seen too. The view also changes for
    // other reasons; shown holds the last text printed, so the same count is not printed twice
    // running.
    QObject::connect(&flow, &UpdateFlow::viewChanged, &flow, [&] {
        const QString bytes = flow.View().bytesText;
        if (!bytes.isEmpty() && bytes != shown)
            std::fprintf(stderr, "%s\n", qPrintable(shown = bytes));
    });
    flow.GetUpdate();
    WaitWhile(flow, UpdateFlow::State::Downloading);
    // Verified is the only success. For any other state RunUpdate gets 1 and clears the folder.
    if (flow.CurrentState() != UpdateFlow::State::Verified)
        return 1; // the installer, if any, is removed: not named
    std::fprintf(stderr, "%lld bytes: %s\n", static_cast<long long>(flow.InstallerBytes()),
                 qPrintable(flow.InstallerPath()));
    return 0;
}

} // namespace

int RunUpdate(const QStringList& args) {
    bool passwordStdin = false;
    QString action, target, key;
    long stallMs = 0;
    VerbArguments in(args, kUpdateUsage);
    while (in.Next()) {
        if (in.Is("--password-stdin"))
            passwordStdin = true;
        else if (in.Is("--key"))
            key = in.Value();
        else if (in.Is("--stall-seconds")) {
            bool ok = false;
            const int seconds = in.Value().toInt(&ok);
            if (!ok || seconds <= 0)
                UsageError(kUpdateUsage);
            // 30 seconds become 30000 ms. A stallMs left at 0 keeps the flow's own limits.
            stallMs = seconds * 1000L;
        } else
            in.Word({&action, &target});
    }
    // check works in a temporary folder and verifies no installer, so it refuses a DIR and a
    // --key; get needs the DIR.
    const bool check = action == QStringLiteral("check") && target.isEmpty() && key.isEmpty();
    const bool get = action == QStringLiteral("get") && !target.isEmpty();
    if (!check && !get)
        UsageError(kUpdateUsage);

    UpdateServices services = SystemUpdateServices();
    services.readParameters = ReadParamsOrDefaults;
    if (passwordStdin) {
        const QString password = ReadPasswordLine("FTP password: ");
        // The line is read once, before the flow starts, and held by value, so each request for
        // the password gets the same answer.
        services.readFtpPassword = [password](QObject*, const FtpPasswordDone& done) { done(password); };
    }
    if (!key.isEmpty())
        services.publisherKeyPath = [key] { return key; };
    // Nothing is asked from a shell: warnings go to standard error, a
    // question is answered No.
    const UpdatePrompt answer = [](const MessageRequest& m) {
        PrintError(m.text);
        return m.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    };

    QTemporaryDir temp;
    const QString folder = check ? temp.path() : QDir(target).absolutePath();
    // Must be asked before mkpath, after which the folder exists in any case. A folder the user
    // already had is never removed.
    const bool madeFolder = !check && !QFileInfo::exists(folder);
    if ((check && !temp.isValid()) || !QDir().mkpath(folder))
        Failure(QStringLiteral("cannot make the folder ") + folder);
    UpdateFlow flow(folder, services, answer);
    if (stallMs > 0)
        flow.SetStallLimits(stallMs, stallMs);
    const Leftovers leftovers{&flow, folder, madeFolder || check};
    // In place before the flow starts any work, so an interrupted look is cleaned up as well.
    CleanUpOnSignals(flow, leftovers);
    flow.PrepareUpdate();
    flow.LookForUpdate();
    WaitWhile(flow, UpdateFlow::State::Looking);
    if (flow.CurrentState() != UpdateFlow::State::Looked) {
        leftovers.Remove();
        return 1;
    }
    if (check) {
        PrintCheck(flow);
        return 0;
    }
    const int code = Get(flow);
    if (code != 0)
        leftovers.Remove(); // a failed get leaves nothing behind
    return code;
}

} // namespace merlow::cli
