// merlowctl send against a module played on a pseudo-terminal, at the
// module's real pace.
#include "tests/support/PtyPair.h"
#include "tests/support/ToolProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

// A garbled reply reaches the terminal with its control bytes written out:
// it can neither clear the screen nor ring the bell.
TEST(MerlowctlSend, RealPaceControlBytesOfTheReplyAreShownEscaped) {
    const QString file = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.fwd");
    QProcess show;
    show.start(ToolPath("merlowctl"), {"message", file, "--forward"});
    ASSERT_TRUE(show.waitForFinished(10000));
    const QByteArray expected = show.readAllStandardOutput().split('\n').value(0);
    ASSERT_GT(expected.size(), 100);

    PtyPair module;
    QProcess ctl;
    ctl.start(ToolPath("merlowctl"), {"send", module.SlavePath(), file, "--forward"});
    ASSERT_TRUE(ctl.waitForStarted());
    ASSERT_EQ(module.Receive(expected.size(), 40000), expected);
    module.Send(QByteArray("\x1b[2J12\x07\\x\x7f") + '\r');
    ASSERT_TRUE(ctl.waitForFinished(10000));
    EXPECT_EQ(ctl.exitCode(), 1);
    EXPECT_EQ(ctl.readAllStandardOutput(), QByteArray("The Tolvex PIC16F876 did not return a checksum.\n\r"
                                                      "Reply = \"\\x1b[2J12\\x07\\\\x\\x7f\".\n\r    Press OK:\n"));
}
