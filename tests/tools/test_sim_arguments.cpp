// The module simulator: arguments it must refuse, and counts that stay
// between the bounds of a profile however far apart they are.
#include "tests/support/ToolProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// One command line the simulator must turn down, with the words that show it was refused for the
// right reason.
struct Refusal {
    QStringList args;
    const char* says; // part of the message on standard error
};

// Bytes the simulator sends on its line over about `ms` milliseconds.
QByteArray Listen(const QString& device, int ms) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and
    // O_NONBLOCK keeps the open and the reads from waiting. If the device cannot be opened the
    // result is empty, and the caller's count of frames fails.
    const int fd = open(QFile::encodeName(device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray bytes;
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        // Sleeps until bytes arrive or the remaining time is up, so a silent line cannot hold the
        // test beyond the deadline.
        if (poll(&p, 1, static_cast<int>(deadline.remainingTime())) > 0) {
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0)
                bytes.append(buffer, n);
        }
    }
    close(fd);
    return bytes;
}

} // namespace

TEST(SimulatorArguments, BadValuesAreRefusedWithStatus2) {
    // "nan" and "inf" pass many number parsers, so they need a check of their own beyond "is it a
    // number". 99999999999 is a proper number but does not fit in 32 bits.
    const Refusal cases[] = {
        {{"--baud", "nan"}, "line rate"},
        {{"--baud", "inf"}, "line rate"},
        {{"--baud", "-9600"}, "line rate"},
        {{"--baud", "0"}, "line rate"},
        {{"--baud", "fast"}, "line rate"},
        {{"--fwd", "ramp:0:1023:nan"}, "profile"},
        {{"--ref", "sine:0:1023:inf"}, "profile"},
        {{"--fwd", "fixed:99999999999"}, "profile"},
        {{"--reply", "maybe"}, "reply"},
        {{"--no-such-option"}, "no-such-option"},
        {{"stray"}, "stray"},
    };
    for (const Refusal& c : cases) {
        QProcess sim;
        sim.start(ToolPath("tolvex-sim"), c.args);
        // A simulator that accepts its arguments goes on running, so a bad value let through shows
        // up as this wait running out.
        ASSERT_TRUE(sim.waitForFinished(5000)) << c.args.join(' ').toStdString() << ": still running";
        EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sim.exitCode(), 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(sim.readAllStandardOutput().isEmpty()) << "no device is offered";
        EXPECT_TRUE(sim.readAllStandardError().contains(c.says)) << c.args.join(' ').toStdString();
    }
}

TEST(SimulatorArguments, CountsStayBetweenExtremeBounds) {
    // Both spans are wider than a signed 32-bit number can hold: 4000000000 for the ramp and
    // 4294967295 for the sine, whose bounds are also given high to low. A step computed in 32 bits
    // would overflow and leave the range.
    SimProcess sim({"--fwd", "ramp:-2000000000:2000000000:0.3", "--ref", "sine:2147483647:-2147483648:0.2",
                    "--quiet"});
    const QByteArray line = Listen(sim.DevicePath(), 700);
    // Anchored at both ends, so a frame cut anywhere is not mistaken for a whole one with a
    // shorter number.
    const QRegularExpression frame(QStringLiteral("^\\$\\$F(-?\\d+)R(-?\\d+)$"));
    int frames = 0;
    for (const QByteArray& text : line.split('\r')) {
        const QRegularExpressionMatch m = frame.match(QString::fromLatin1(text));
        if (!m.hasMatch())
            continue; // the cut first and last lines
        ++frames;
        bool ok = false;
        // Read as 64 bits, so a count outside the 32-bit range is still seen as the number it is
        // and fails the comparison.
        const qint64 fwd = m.captured(1).toLongLong(&ok);
        EXPECT_TRUE(ok && fwd >= -2000000000 && fwd <= 2000000000) << text.toStdString();
        const qint64 ref = m.captured(2).toLongLong(&ok);
        EXPECT_TRUE(ok && ref >= INT32_MIN && ref <= INT32_MAX) << text.toStdString();
    }
    // Without this the loop would also pass on a silent line.
    EXPECT_GT(frames, 10);
    EXPECT_EQ(sim.Process().state(), QProcess::Running);
}
