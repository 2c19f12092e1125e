// Programs asked to end by a signal let the port go: an ordinary user can
// open it right after (root would open a port left in exclusive use anyway,
// hence the open as another user). An upload under way is not cut by a
// first Ctrl-C.
#include "tests/support/OrdinaryUser.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitUntil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>

namespace {


// The port's side of a pseudo-terminal that anybody may open.
struct OpenPort {
    OpenPort() { chmod(QFile::encodeName(pty.SlavePath()).constData(), 0666); }
    bool Busy() const { return !OpenAsOtherUser(pty.SlavePath()).isEmpty(); }
    PtyPair pty;
};

// The program `name` with `args`, its settings and folders in `home`.
void Start(QProcess& p, const QString& name, const QStringList& args, const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        env.insert(var, home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    // A signal ignored by whoever started the tests (a background job, nohup)
    // would stay ignored in the program, as it should there.
    p.setChildProcessModifier([] {
        for (const int sig : {SIGINT, SIGTERM, SIGHUP})
            std::signal(sig, SIG_DFL);
    });
    p.start(ToolPath(name), args);
}

// Reads standard error until it holds `text` or the time runs out.
QString ErrorUntil(QProcess& p, const QString& text, int timeoutMs) {
    QString said;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && !said.contains(text)) {
        p.waitForReadyRead(100);
        said += QString::fromUtf8(p.readAllStandardError());
    }
    return said;
}

const char* Name(int sig) { return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP"; }

} // namespace

// merlowctl monitor and merlow end by the signal itself (what a shell and
// `timeout` look for) once the port is let go.
TEST(StopSignals, ThePortIsFreeAfterEachProgramEndsByEachSignal) {
    const struct {
        const char* program;
        int sig;
    } cases[] = {
        {"merlowctl", SIGINT}, {"merlowctl", SIGTERM}, {"merlowctl", SIGHUP},
        {"merlow", SIGINT},    {"merlow", SIGTERM},    {"merlow", SIGHUP},
        {"capture", SIGINT},   {"capture", SIGTERM},   {"capture", SIGHUP},
    };
    // A meter that answers, so that capture is waiting for points.
    QTemporaryDir meterDir;
    const QString counts = meterDir.filePath("counts");
    QFile(counts).open(QIODevice::WriteOnly);
    RefMeterProcess meter{{"--count-file", counts}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + Name(c.sig));
        OpenPort port;
        QTemporaryDir home;
        QProcess p;
        if (QString(c.program) == "merlow") {
            QDir().mkpath(home.filePath("Dalmo"));
            QFile ini(home.filePath("Dalmo/MerLow.conf"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[RS232]\ncomport=" + port.pty.SlavePath().toUtf8() + "\n");
            ini.close();
            Start(p, "merlow", {}, home);
        } else if (QString(c.program) == "capture") {
            Start(p, "merlowctl",
                  {"capture", port.pty.SlavePath(), "--reference", meter.Url(), "--direction", "fwd", "--points",
                   "6", "-o", home.filePath("x.fwd")},
                  home);
        } else {
            Start(p, "merlowctl", {"monitor", port.pty.SlavePath(), "--csv"}, home);
        }
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(WaitUntil([&] { return port.Busy(); }, 15000)) << "the program never took the port";
        ASSERT_EQ(kill(static_cast<pid_t>(p.processId()), c.sig), 0);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), c.sig) << "ended by the signal";
        EXPECT_EQ(OpenAsOtherUser(port.pty.SlavePath()).toStdString(), "");
        EXPECT_FALSE(p.readAllStandardError().contains("Failed")) << "nothing said of a failure";
        EXPECT_FALSE(QFile::exists(home.filePath("x.fwd"))) << "a stopped capture writes nothing";
    }
}

// Once bytes are out, a first Ctrl-C only says what stopping would do and the
// upload goes on; a second one stops it. SIGTERM and SIGHUP stop at once.
// Every way, what was sent is said and the port is free after.
TEST(StopSignals, AnUploadGoesOnAfterTheFirstCtrlC) {
    const QString file = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.fwd");
    const QString warning = "stopping now would leave the module's calibration half written";
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(Name(sig));
        OpenPort port;
        QTemporaryDir home;
        QProcess p;
        Start(p, "merlowctl", {"send", port.pty.SlavePath(), file, "--forward"}, home);
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_FALSE(port.pty.Receive(1, 10000).isEmpty()) << "no byte sent";
        const pid_t pid = static_cast<pid_t>(p.processId());
        ASSERT_EQ(kill(pid, sig), 0);
        if (sig == SIGINT) {
            const QString said = ErrorUntil(p, warning, 5000);
            EXPECT_TRUE(said.contains(warning)) << said.toStdString();
            EXPECT_EQ(p.state(), QProcess::Running);
            EXPECT_GE(port.pty.Receive(5, 5000).size(), 5) << "the upload went on";
            ASSERT_EQ(kill(pid, SIGINT), 0);
        }
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString said = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), sig);
        EXPECT_TRUE(said.contains(QRegularExpression(
            "merlowctl: upload stopped after \\d+ of \\d+ bytes: the module's calibration is half written; send it "
            "again whole before using the module\n")))
            << said.toStdString();
        EXPECT_EQ(OpenAsOtherUser(port.pty.SlavePath()).toStdString(), "");
    }
}
