// merlowctl update check and get: the same flow from a shell, and the
// password in none of their output.
#include "tests/support/FtpServer.h"
#include "tests/support/ToolProcess.h"
#include "tests/update/UpdateFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

// The result of one finished merlowctl run; `code` is -1 until it is set.
struct CtlRun {
    int code = -1;
    QByteArray out, err;
};

// Serves an update 1,2,0,0 to an installed 1,1,1,0 and runs the real merlowctl against it. Ctl()
// keeps the output of each run, and TearDown() searches all of it for the password, so a test that
// goes through Ctl() gets that check without asking. Tests that start their own QProcess are not
// covered by it.
class UpdateCli : public testing::Test {
protected:
    void SetUp() override {
        key.Write("[ftpupdate]\nftphost=" + server.HostAndPort().toUtf8() + "\nftplogin=merlow\n"
                  "localversion=1,1,1,0\ninstallername=setup.bin\n");
        server.Put("update/merlow_update.inf", "[AppUpdate]\nnewversion=1,2,0,0\nmsga=Read me\n");
    }
    void TearDown() override {
        for (const CtlRun& run : runs) {
            EXPECT_FALSE(run.out.contains(server.Settings().password.toUtf8())) << run.out.constData();
            EXPECT_FALSE(run.err.contains(server.Settings().password.toUtf8())) << run.err.constData();
        }
    }
    // Runs `merlowctl update` to its end with the password on standard input, where it shows
    // neither in the arguments nor in the environment. The 60 s limit covers a whole download.
    CtlRun Ctl(const QStringList& args, const QString& password) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_DIRS", key.Root()); // the machine-wide key of this test
        p.setProcessEnvironment(env);
        p.start(ToolPath("merlowctl"), QStringList{"update"} + args + QStringList{"--password-stdin"});
        p.write(password.toUtf8() + "\n");
        // Gives the program an end of file after the one line, so a further read cannot block.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        runs.push_back({p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()});
        return runs.back();
    }
    QString Password() const { return server.Settings().password; }

    FtpServer server;
    UpdateKeyDir key;
    std::vector<CtlRun> runs;
};

} // namespace

TEST_F(UpdateCli, CheckPrintsTheParametersAndTheInformation) {
    const CtlRun run = Ctl({"check"}, Password());
    ASSERT_EQ(run.code, 0) << run.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(o["ftphost"].toString(), server.HostAndPort());
    EXPECT_EQ(o["ftplogin"].toString(), "merlow");
    // Not in the key file that SetUp() writes, so this is the default folder.
    EXPECT_EQ(o["ftpdir"].toString(), "update");
    EXPECT_EQ(o["installername"].toString(), "setup.bin");
    EXPECT_EQ(o["localversion"].toString(), "1,1,1,0");
    EXPECT_EQ(o["newversion"].toString(), "1,2,0,0");
    EXPECT_EQ(o["msga"].toString(), "Read me");
    EXPECT_EQ(o["versionmsg1"].toString(), "");
    // The second number decides: 1,2,0,0 is newer than 1,1,1,0 because 2 > 1, although the third
    // number is smaller.
    EXPECT_TRUE(o["newer"].toBool());
    EXPECT_FALSE(o.contains("ftppassword"));
}

TEST_F(UpdateCli, CheckFailuresGiveTheWindowsMessages) {
    // TearDown() looks for the real password here too, not for this wrong one.
    CtlRun run = Ctl({"check"}, "wrong");
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("Failed to connect to ftpupdate folder at ")) << run.err.constData();

    server.Remove("update/merlow_update.inf");
    run = Ctl({"check"}, Password());
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Failed to find update control file\n(")) << run.err.constData();
    EXPECT_TRUE(run.err.contains("/Update.inf)"));
}

// Three downloads in a row: one that verifies, one checked against a foreign key and one that is
// too small. The order counts, since the second uses the folder that the first has filled.
TEST_F(UpdateCli, GetVerifiesAndNeverStarts) {
    QTemporaryDir dir;
    const PublisherKey publisher;
    publisher.WritePublicPem(dir.filePath("publisher.pem"));
    const QByteArray installer = TestInstaller(5300000);
    server.Put("update/setup.bin", installer);
    server.Put("update/setup.bin.sig", publisher.Sign(installer));
    const QString target = dir.filePath("download");

    CtlRun run = Ctl({"get", target, "--key", dir.filePath("publisher.pem")}, Password());
    EXPECT_EQ(run.code, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("5300000 bytes")) << run.err.constData();
    EXPECT_EQ(ReadAll(target + "/setup.bin"), installer);
    EXPECT_EQ(QFileInfo(target + "/setup.bin.sig").size(), 64);
    EXPECT_FALSE(QFileInfo::exists(target + "/" + kRanMarker));
    // Even a verified installer is only stored: no marker, no execute permission. Starting it is
    // left to the user.
    EXPECT_FALSE(QFileInfo(target + "/setup.bin").isExecutable());

    const PublisherKey other;
    other.WritePublicPem(dir.filePath("other.pem"));
    // `target` still holds the verified pair of the first run. After this refusal neither that
    // pair nor the new download may be left in it.
    run = Ctl({"get", target, "--key", dir.filePath("other.pem")}, Password());
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("failed verification")) << run.err.constData();
    EXPECT_FALSE(run.err.contains("bytes:")) << "a removed installer is not named";
    EXPECT_EQ(QDir(target).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList())
        << "an unverified installer is not left to be started";

    // The server sends this file whole, yet it is reported as incomplete: 5200000 bytes count as
    // too few, while 5200001 in test_signature.cpp get as far as the signature. The old .sig on
    // the server therefore plays no part.
    server.Put("update/setup.bin", TestInstaller(5200000));
    // A folder that does not exist yet, so the check below also shows that the tool removes the
    // folder it made.
    run = Ctl({"get", dir.filePath("fresh"), "--key", dir.filePath("publisher.pem")}, Password());
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Update file download incomplete ?")) << run.err.constData();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("fresh"))) << "a failed get leaves nothing";
}

namespace {

// A server that sends 1000 bytes of the installer, then nothing.
class StalledUpdateCli : public UpdateCli {
protected:
    // Stalling() is static because it runs while the object is still being built.
    StalledUpdateCli() : stalled(Stalling()) {}
    void SetUp() override {
        UpdateCli::SetUp();
        // Replaces the key that UpdateCli::SetUp() has just pointed at the ordinary server.
        // Password() still comes from that server; it fits this one because the two differ in
        // stallAfter only.
        key.Write("[ftpupdate]\nftphost=" + stalled.HostAndPort().toUtf8() + "\nftplogin=merlow\n"
                  "localversion=1,1,1,0\ninstallername=setup.bin\n");
        // These 31 bytes are well below the 1000 at which the server falls silent, so the check
        // succeeds and only the installer stalls.
        stalled.Put("update/merlow_update.inf", "[AppUpdate]\nnewversion=1,2,0,0\n");
        stalled.Put("update/setup.bin", TestInstaller(5300000));
    }
    static FtpServer::Options Stalling() {
        FtpServer::Options o;
        o.stallAfter = 1000;
        return o;
    }
    FtpServer stalled;
};

} // namespace

TEST_F(StalledUpdateCli, AStalledDownloadEndsAndLeavesNothing) {
    QTemporaryDir dir;
    const QString target = dir.filePath("download");
    // 1000 of 5300000 bytes arrive; one second of silence then ends the download. No --key is
    // needed, as the run fails before any signature is looked at.
    const CtlRun run = Ctl({"get", target, "--stall-seconds", "1"}, Password());
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Update file download incomplete ?")) << run.err.constData();
    EXPECT_FALSE(QFileInfo::exists(target));
}

// Ctrl-C, a TERM or a hang-up in the middle of the download: what was being
// written goes, and the tool ends by that signal.
TEST_F(StalledUpdateCli, SignalsRemoveWhatWasBeingWritten) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        QTemporaryDir dir;
        const QString target = dir.filePath("download");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_DIRS", key.Root());
        p.setProcessEnvironment(env);
        // Started directly, since Ctl() would wait for the end and the signal has to arrive
        // midway. --stall-seconds is left out so that the short limit of the test above does not
        // end the download first.
        p.start(ToolPath("merlowctl"), {"update", "get", target, "--password-stdin"});
        p.write(Password().toUtf8() + "\n");
        p.closeWriteChannel();
        // Made when the first bytes come.
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(target + "/setup.bin"); }, 20000));
        kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(10000));
        // Qt reports death by a signal as CrashExit, with the signal's number as exit code. A
        // program that caught the signal and returned normally would give NormalExit.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), sig);
        EXPECT_FALSE(QFileInfo::exists(target)) << QDir(target).entryList().join(' ').toStdString();
    }
}

// Typed at a terminal, the password is not shown.
TEST_F(UpdateCli, APasswordTypedAtATerminalIsNotEchoed) {
    int master = -1, slave = -1;
    // The test plays the user at the master side. It keeps its own slave descriptor open to the
    // end: on Linux a read from the master fails once the last slave is closed, even though this
    // test reads after the program has ended.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_DIRS", key.Root());
    p.setProcessEnvironment(env);
    p.setStandardInputFile(QString::fromLocal8Bit(ptsname(master)));
    p.start(ToolPath("merlowctl"), {"update", "check", "--password-stdin"});
    ASSERT_TRUE(p.waitForStarted());
    // The prompt on standard error says the terminal is ready.
    QByteArray err;
    // Each read empties the buffer, so the pieces are added up in `err`. Typing before the prompt
    // could be echoed by a terminal that is not yet switched over.
    ASSERT_TRUE(WaitUntil([&] { return (err += p.readAllStandardError()).contains("FTP password: "); }, 10000))
        << err.constData() << p.state();
    const QByteArray typed = Password().toUtf8() + "\n";
    ASSERT_EQ(write(master, typed.constData(), size_t(typed.size())), typed.size());
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << "the password was read";
    // With nothing echoed there may be nothing to read, and a blocking read would hang. Without
    // blocking it returns -1, which max() below turns into an empty text.
    fcntl(master, F_SETFL, O_NONBLOCK);
    char shown[4096];
    const ssize_t n = read(master, shown, sizeof shown);
    EXPECT_FALSE(QByteArray(shown, int(std::max<ssize_t>(n, 0))).contains(Password().toUtf8()));
    close(master);
    close(slave);
}

// No keyring (no session bus): said as such, beside the connection failure.
TEST_F(UpdateCli, AMissingKeyringIsNamed) {
    // Ctl() cannot be used here: it adds --password-stdin, and without that option the password is
    // sought in the keyring.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_DIRS", key.Root());
    // An address with no socket behind it, so the result does not depend on the desktop session
    // that runs the tests.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    p.setProcessEnvironment(env);
    p.start(ToolPath("merlowctl"), {"update", "check"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(err.contains("the keyring is missing or locked")) << err.constData();
}
