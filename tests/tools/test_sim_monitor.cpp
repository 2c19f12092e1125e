// The module simulator and `merlowctl monitor` end to end over a pty.
#include "base/CalibrationRecord.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WorkedExample.h"

#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

using namespace merlow;

namespace {


} // namespace

// One monitor run goes through good readings, error answers and silence. Each disturbance is a
// single command to the simulator and no second command ends it, so the ok line that follows shows
// the monitor recovering by itself.
TEST(SimulatorAndMonitor, ReadingsErrorsAndSilence) {
    QTemporaryDir dir;
    const QString cal = dir.filePath("cal.fwd");
    ASSERT_TRUE(WriteCalibrationFile(cal, WorkedExampleConverted()));
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    QProcess monitor;
    monitor.start(ToolPath("merlowctl"),
                  {"monitor", sim.DevicePath(), "--csv", "--fwd", cal, "--ref", cal});
    auto has = [](const char* text) { return [text](const QString& l) { return l.contains(text); }; };

    EXPECT_FALSE(WaitForLine(monitor, 5000, has("time,status,fwd_adc")).isEmpty());
    // Both channels share one calibration file, which turns 100 into 10.175 and 20 into 2. The
    // last field is the standing wave ratio: sqrt(2 / 10.175) = 0.44335, and 1.44335 / 0.55665 =
    // 2.5929.
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data ok,100,20,10.175,2,2.5929")).isEmpty());

    sim.Command("bad 5");
    // The five commas after the status are the five value fields left empty, so such a line keeps
    // the columns of an ok line.
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data error,,,,,")).isEmpty())
        << "no reading while the status is not ok";
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data ok,100,20,")).isEmpty());

    sim.Command("pause 2500");
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data timeout - ? on receive ?,,,,,")).isEmpty());
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data ok,100,20,")).isEmpty())
        << "readings resume after the pause";
    // Without --count the monitor runs on, so it is killed and waited for before its QProcess is
    // destroyed.
    monitor.kill();
    monitor.waitForFinished();
}

TEST(SimulatorAndMonitor, TheCsvGoesOnWhileThePortIsGoneAndResumesWhenItReturns) {
    QTemporaryDir dir;
    // The monitor gets this fixed name instead of DevicePath(): the second simulator may be given
    // another pseudo-terminal, and the name is what both have in common.
    const QString link = dir.filePath("tolvex");
    const QStringList simArgs = {"--fwd", "fixed:100", "--ref", "fixed:20", "--link", link};
    const QString cal = dir.filePath("cal.fwd");
    ASSERT_TRUE(WriteCalibrationFile(cal, WorkedExampleConverted()));
    auto sim = std::make_unique<SimProcess>(simArgs);
    QProcess monitor;
    monitor.start(ToolPath("merlowctl"), {"monitor", link, "--csv", "--fwd", cal, "--ref", cal});
    auto has = [](const char* text) { return [text](const QString& l) { return l.contains(text); }; };
    // Losing the port proves something only after readings have come, hence ASSERT.
    ASSERT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data ok,100,20,")).isEmpty());

    sim.reset(); // the module's side closes: the port hangs up
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Serial port lost - waiting for it,,,,,")).isEmpty());
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Serial port lost - waiting for it,,,,,")).isEmpty())
        << "a line for each attempt to reopen";
    const QByteArray errors = monitor.readAllStandardError();
    EXPECT_TRUE(errors.contains("The serial device is gone")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("ioctl")) << errors.toStdString();

    sim = std::make_unique<SimProcess>(simArgs);
    EXPECT_FALSE(WaitForLine(monitor, 8000, has(",Vantor data ok,100,20,")).isEmpty())
        << "readings resume when the port is back";
    EXPECT_EQ(monitor.state(), QProcess::Running);
    monitor.kill();
    monitor.waitForFinished();
}

TEST(SimulatorAndMonitor, CountStopsTheMonitorAndBadPortsFail) {
    SimProcess sim({"--fwd", "ramp:0:1000:2"});
    QProcess monitor;
    monitor.start(ToolPath("merlowctl"), {"monitor", sim.DevicePath(), "--count", "4"});
    ASSERT_TRUE(monitor.waitForFinished(10000));
    EXPECT_EQ(monitor.exitCode(), 0);
    // Without --csv there is no heading line: --count 4 gives exactly four lines.
    EXPECT_EQ(monitor.readAllStandardOutput().count('\n'), 4);

    QProcess bad;
    // A port that cannot be opened at the start ends the run with code 1, unlike one lost midway,
    // which is waited for.
    bad.start(ToolPath("merlowctl"), {"monitor", "/dev/no-such-port", "--count", "1"});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_EQ(bad.exitCode(), 1);
    EXPECT_TRUE(bad.readAllStandardError().contains("Failed to open serial port /dev/no-such-port"));
}
