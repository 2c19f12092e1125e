// merlowctl send against a module played on a pseudo-terminal, at the
// module's real pace.
#include "tests/support/PtyPair.h"
#include "tests/support/ToolProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A garbled reply reaches the terminal with its control bytes written out:
// it can neither clear the screen nor ring the bell. The upload is noted in
// the history as failed, the reply written out there too.
TEST(MerlowctlSend, RealPaceControlBytesOfTheReplyAreShownEscaped) {
    const QString file = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.fwd");
    QProcess show;
    show.start(ToolPath("merlowctl"), {"message", file, "--forward"});
    ASSERT_TRUE(show.waitForFinished(10000));
    const QByteArray expected = show.readAllStandardOutput().split('\n').value(0);
    ASSERT_GT(expected.size(), 100);

    QTemporaryDir data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data.path());
    PtyPair module;
    QProcess ctl;
    ctl.setProcessEnvironment(env);
    ctl.start(ToolPath("merlowctl"), {"send", module.SlavePath(), file, "--forward"});
    ASSERT_TRUE(ctl.waitForStarted());
    ASSERT_EQ(module.Receive(expected.size(), 40000), expected);
    module.Send(QByteArray("\x1b[2J12\x07\\x\x7f") + '\r');
    ASSERT_TRUE(ctl.waitForFinished(10000));
    EXPECT_EQ(ctl.exitCode(), 1);
    EXPECT_EQ(ctl.readAllStandardOutput(), QByteArray("The Tolvex PIC16F876 did not return a checksum.\n\r"
                                                      "Reply = \"\\x1b[2J12\\x07\\\\x\\x7f\".\n\r    Press OK:\n"));

    QProcess uploads;
    uploads.setProcessEnvironment(env);
    uploads.start(ToolPath("merlowctl"), {"uploads"});
    ASSERT_TRUE(uploads.waitForFinished(10000));
    const QList<QByteArray> lines = uploads.readAllStandardOutput().split('\n');
    ASSERT_EQ(lines.size(), 2) << "one entry";
    const QJsonObject entry = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(entry["direction"].toString(), "fwd");
    EXPECT_EQ(entry["source"].toString(), file);
    EXPECT_EQ(entry["checksum_returned"].toString(), "\\x1b[2J12\\x07\\\\x\\x7f");
    EXPECT_TRUE(entry["result"].toString().startsWith("failed: The Tolvex PIC16F876 did not return a checksum."));
    EXPECT_EQ(entry["sha256"].toString().size(), 64);
}
