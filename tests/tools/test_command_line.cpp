// What every program answers from the command line, GNU style: --version
// (-V) and --help to standard output with status 0, also without a display;
// unknown verbs and options refused; the command-line tool's failure when
// its output cannot be written, and its word on a port the user may not open.
#include "base/ProgramFolders.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ToolProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace merlow;

// Runs the built programs as child processes on tables of command lines and compares exit status,
// standard output and standard error with what a shell user should get. Answers asked for go to
// standard output with status 0; misuse goes to standard error, with status 2 from merlowctl and
// tolvex-sim and 1 from merlow. Failures while running, such as a full output device or a port
// without permission, give merlowctl status 1. The tests share no state and can run in any order;
// those that need a port make their own simulator or pseudo-terminal.
TEST(CommandLine, VersionAndHelpOnEveryProgram) {
    // QT_QPA_PLATFORM goes as well as the display variables, because a value such as offscreen
    // would let a window program start without a display and hide that it had tried to open one.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(name);
    const struct {
        const char* program;
        const char* option;
        // Only the beginning is compared, so help text may grow. The version strings end in a
        // newline, which makes the whole first line count: a suffix after the number would fail.
        QString startsWith;
    } cases[] = {
        {"merlow", "--version", "merlow " + ProgramVersion + "\n"},
        {"merlow", "-V", "merlow " + ProgramVersion + "\n"},
        {"merlow", "--help", "Usage: merlow [OPTION]..."},
        {"merlowctl", "--version", "merlowctl " + ProgramVersion + "\n"},
        {"merlowctl", "-V", "merlowctl " + ProgramVersion + "\n"},
        {"merlowctl", "--help", "usage: merlowctl VERB"},
        {"tolvex-sim", "--version", "tolvex-sim " + ProgramVersion + "\n"},
        {"tolvex-sim", "-V", "tolvex-sim " + ProgramVersion + "\n"},
        {"tolvex-sim", "--help", "Usage: "},
        {"refmeter-sim", "--version", "refmeter-sim " + ProgramVersion + "\n"},
        {"refmeter-sim", "-V", "refmeter-sim " + ProgramVersion + "\n"},
        {"refmeter-sim", "-v", "refmeter-sim " + ProgramVersion + "\n"},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.setProcessEnvironment(noDisplay);
        p.start(ToolPath(c.program), {c.option});
        ASSERT_TRUE(p.waitForFinished(10000)) << c.program << " " << c.option;
        // Checked beside the exit code, because the code has no meaning when a process has
        // crashed.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.program << " " << c.option;
        EXPECT_EQ(p.exitCode(), 0) << c.program << " " << c.option;
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(c.startsWith)) << c.program << " " << c.option << ": " << out.toStdString();
    }
}

// Help is asked for alone and again after a stray word. In the second form the word x must not be
// taken as a file or port to open: the help still wins, with status 0 and nothing on standard
// error.
TEST(CommandLine, EveryVerbsHelpGoesToStandardOutput) {
    for (const char* verb : {"show", "make", "watts", "monitor", "settings", "sets", "uploads", "normalise", "message", "send",
                             "summary", "update"}) {
        for (const QStringList& args : {QStringList{verb, "--help"}, QStringList{verb, "x", "-h"}}) {
            QProcess p;
            p.start(ToolPath("merlowctl"), args);
            ASSERT_TRUE(p.waitForFinished(10000)) << verb;
            EXPECT_EQ(p.exitCode(), 0) << args.join(' ').toStdString();
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            // The verb must be followed by a space, where arguments come next, or by the end of
            // the line, where it takes none. Without that, the usage of a longer verb beginning
            // with the same letters would pass.
            EXPECT_TRUE(out.startsWith(QStringLiteral("usage: merlowctl %1 ").arg(verb)) ||
                        out.startsWith(QStringLiteral("usage: merlowctl %1\n").arg(verb)))
                << args.join(' ').toStdString() << ": " << out.toStdString();
            EXPECT_EQ(p.readAllStandardError(), QByteArray()) << args.join(' ').toStdString();
        }
    }
}

// Every verb takes its options and words through one walker and refuses a
// missing value, an unknown option or a word too many in the same words,
// with the usage status 2, before it touches a port or a file.
TEST(CommandLine, EveryVerbRefusesMisuseInTheSameWords) {
    // The files named need not exist and /dev/null is no serial port, so a verb that opened them
    // before finishing its arguments would show a different error. An option at the end of the
    // line lacks its value; an unknown option is reported as an unexpected argument, just like a
    // surplus word. The last two cases expect the verb's own usage line instead.
    const struct {
        QStringList args;
        QString error;
    } cases[] = {
        {{"monitor", "/dev/null", "--fwd"}, "merlowctl: --fwd needs a value"},
        {{"monitor", "/dev/null", "/dev/zero"}, "merlowctl: unexpected argument \"/dev/zero\""},
        {{"record", "/dev/null", "out.csv", "more.csv"}, "merlowctl: unexpected argument \"more.csv\""},
        {{"replay", "in.csv", "--csv", "--bogus"}, "merlowctl: unexpected argument \"--bogus\""},
        {{"capture", "/dev/null", "--direction", "fwd", "--unit"}, "merlowctl: --unit needs a value"},
        {{"normalise", "a.fwd", "-o"}, "merlowctl: -o needs a value"},
        {{"message", "a.fwd", "b.fwd", "--forward"}, "merlowctl: unexpected argument \"b.fwd\""},
        {{"send", "/dev/null", "a.fwd", "--forward", "--bogus"}, "merlowctl: unexpected argument \"--bogus\""},
        {{"make", "out.fwd", "--comment"}, "merlowctl: --comment needs a value"},
        {{"update", "get"}, "merlowctl: usage: merlowctl update check"},
        {{"summary", "a.fwd", "-o"}, "merlowctl: usage: merlowctl summary FWDFILE REFFILE"},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.start(ToolPath("merlowctl"), c.args);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << c.args.join(' ').toStdString();
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // Only the start is compared, which leaves room for text after the message.
        EXPECT_TRUE(err.startsWith(c.error)) << c.args.join(' ').toStdString() << ": " << err.toStdString();
    }
}

// Covers what is refused before any verb is at work, and the options of the window program and the
// module simulator.
TEST(CommandLine, UnknownVerbsAndOptionsAreRefused) {
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    // merlow may need a platform before it gets to refuse an option, so it is given one that works
    // without a display.
    offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    // The -platform case mixes one of Qt's own options with an unknown one: Qt's must be accepted
    // with its value, and only x be complained of. The expected status is kept per case because
    // merlow ends with 1 where the others end with 2.
    const struct {
        const char* program;
        QStringList args;
        int code;
        QString firstError;
    } cases[] = {
        {"merlowctl", {"bogus"}, 2, "merlowctl: unknown verb \"bogus\"\nusage: merlowctl VERB"},
        {"merlowctl", {"--bogus"}, 2, "merlowctl: unknown option \"--bogus\"\nusage: merlowctl VERB"},
        {"merlow", {"--bogus"}, 1, "merlow: Unknown option 'bogus'."},
        {"merlow", {"-platform", "offscreen", "-x"}, 1, "merlow: Unknown option 'x'."},
        {"tolvex-sim", {"--bogus"}, 2, "tolvex-sim: Unknown option 'bogus'."},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.setProcessEnvironment(offscreen);
        p.start(ToolPath(c.program), c.args);
        ASSERT_TRUE(p.waitForFinished(10000)) << c.program;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.program;
        EXPECT_EQ(p.exitCode(), c.code) << c.program << " " << c.args.join(' ').toStdString();
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.startsWith(c.firstError)) << c.program << ": " << err.toStdString();
        // A refusal must leave standard output empty, so that a script reading it does not take an
        // error for data.
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray()) << c.program;
    }
}

// Output that cannot be written is a failure, whatever the verb printed.
TEST(CommandLine, MerlowctlFailsWhenItsOutputCannotBeWritten) {
    // Ends in a dot, so that adding fwd or ref gives the path of either direction's file.
    const QString cal = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.");
    SimProcess sim;
    // The two monitor runs differ in how they could end. With --count 3 the verb has an end of its
    // own; without it nothing but the failed write tells it to stop, so it must notice that within
    // the 10 s allowed below. Both use the one simulator, one after the other.
    const QStringList runs[] = {
        {"show", cal + "fwd"},
        {"watts", cal + "fwd", cal + "ref", "300", "20"},
        {"settings"},
        {"normalise", cal + "fwd"},
        {"message", cal + "fwd", "--forward"},
        {"monitor", sim.DevicePath(), "--fwd", cal + "fwd", "--ref", cal + "ref", "--count", "3"},
        {"monitor", sim.DevicePath(), "--fwd", cal + "fwd", "--ref", cal + "ref"},
        {"--version"},
        {"--help"},
        {"show", "--help"},
    };
    // Taken from the C library instead of written out, so the expected text follows the system's
    // own wording.
    const QString full = QString::fromLocal8Bit(strerror(ENOSPC));
    for (const QStringList& args : runs) {
        QProcess p;
        // Opening /dev/full succeeds and every write to it fails with ENOSPC. A program that
        // buffers its output may therefore meet the error only when it flushes, which even the
        // short --version output must not let slip by.
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(ToolPath("merlowctl"), args);
        ASSERT_TRUE(p.waitForFinished(10000)) << args.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), 1) << args.join(' ').toStdString();
        // Compared whole, so the failure is told once and nothing else is said with it.
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()),
                  "merlowctl: cannot write the standard output: " + full + "\n")
            << args.join(' ').toStdString();
    }
}

TEST(CommandLine, MerlowctlSaysHowToGetTheRightToAPort) {
    PtyPair pty;
    // Mode 0 takes the right from owner, group and others alike. That is what leads to the advice
    // expected below: with no group bits set, joining a group would not help.
    ASSERT_EQ(chmod(QFile::encodeName(pty.SlavePath()).constData(), 0), 0);
    const QString cal = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.");
    // Root could open the port in spite of its mode, so the tool has to run as an ordinary user
    // for the refusal to occur.
    const QStringList command = CommandAsOrdinaryUser(
        ToolPath("merlowctl"), {"monitor", pty.SlavePath(), "--fwd", cal + "fwd", "--ref", cal + "ref", "--count", "1"});
    QProcess p;
    p.start(command.first(), command.mid(1));
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // The system's reason must come first and the advice directly after it, both naming the port;
    // searching instead of comparing whole allows other text around them.
    EXPECT_TRUE(err.contains("merlowctl: Failed to open serial port " + pty.SlavePath() + ": Permission denied\n"
                             "You may not use " + pty.SlavePath() + ", and no group you could join may use it "
                             "either: the device's permissions must be changed (for instance by a udev rule).\n"))
        << err.toStdString();
}
