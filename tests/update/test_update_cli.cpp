// merlowctl update check and get: the same flow from a shell, and the
// password in none of their output.
#include "tests/support/FtpServer.h"
#include "tests/support/ToolProcess.h"
#include "tests/update/UpdateFixtures.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct CtlRun {
    int code = -1;
    QByteArray out, err;
};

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
    CtlRun Ctl(const QStringList& args, const QString& password) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_DIRS", key.Root()); // the machine-wide key of this test
        p.setProcessEnvironment(env);
        p.start(ToolPath("merlowctl"), QStringList{"update"} + args + QStringList{"--password-stdin"});
        p.write(password.toUtf8() + "\n");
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
    EXPECT_EQ(o["ftpdir"].toString(), "update");
    EXPECT_EQ(o["installername"].toString(), "setup.bin");
    EXPECT_EQ(o["localversion"].toString(), "1,1,1,0");
    EXPECT_EQ(o["newversion"].toString(), "1,2,0,0");
    EXPECT_EQ(o["msga"].toString(), "Read me");
    EXPECT_EQ(o["versionmsg1"].toString(), "");
    EXPECT_TRUE(o["newer"].toBool());
    EXPECT_FALSE(o.contains("ftppassword"));
}

TEST_F(UpdateCli, CheckFailuresGiveTheWindowsMessages) {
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
    EXPECT_FALSE(QFileInfo(target + "/setup.bin").isExecutable());

    const PublisherKey other;
    other.WritePublicPem(dir.filePath("other.pem"));
    run = Ctl({"get", target, "--key", dir.filePath("other.pem")}, Password());
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("failed verification")) << run.err.constData();

    server.Put("update/setup.bin", TestInstaller(5200000));
    run = Ctl({"get", target, "--key", dir.filePath("publisher.pem")}, Password());
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Update file download incomplete ?")) << run.err.constData();
}
