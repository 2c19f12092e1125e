// What every program answers from the command line, GNU style: --version and
// --help to standard output with status 0, also without a display; and the
// command-line tool's word on a port the user may not open.
#include "base/UGlobals.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ToolProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace merlow;

TEST(CommandLine, VersionAndHelpOnEveryProgram) {
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(name);
    const struct {
        const char* program;
        const char* option;
        QString startsWith;
    } cases[] = {
        {"merlow", "--version", "merlow " + ProgramVersion + "\n"},
        {"merlow", "--help", "Usage: merlow [OPTION]..."},
        {"merlowctl", "--version", "merlowctl " + ProgramVersion + "\n"},
        {"merlowctl", "--help", "usage: merlowctl VERB"},
        {"tolvex-sim", "--version", "tolvex-sim " + ProgramVersion + "\n"},
        {"tolvex-sim", "--help", "Usage: "},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.setProcessEnvironment(noDisplay);
        p.start(ToolPath(c.program), {c.option});
        ASSERT_TRUE(p.waitForFinished(10000)) << c.program << " " << c.option;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.program << " " << c.option;
        EXPECT_EQ(p.exitCode(), 0) << c.program << " " << c.option;
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(c.startsWith)) << c.program << " " << c.option << ": " << out.toStdString();
    }
}

TEST(CommandLine, MerlowctlNamesTheGroupOfAPortItMayNotOpen) {
    PtyPair pty;
    ASSERT_EQ(chmod(QFile::encodeName(pty.SlavePath()).constData(), 0), 0);
    const QString cal = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.");
    const QStringList command = CommandAsOrdinaryUser(
        ToolPath("merlowctl"), {"monitor", pty.SlavePath(), "--fwd", cal + "fwd", "--ref", cal + "ref", "--count", "1"});
    QProcess p;
    p.start(command.first(), command.mid(1));
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    const QString group = QFileInfo(pty.SlavePath()).group();
    EXPECT_TRUE(err.contains("merlowctl: Failed to open serial port " + pty.SlavePath() + ": Permission denied\n"
                             "You may not use " + pty.SlavePath() + ": it belongs to the group " + group +
                             ". Join that group with \"sudo usermod -aG " + group + " $USER\", then log in again.\n"))
        << err.toStdString();
}
