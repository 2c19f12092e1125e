// The module simulator and `merlowctl monitor` end to end over a pty.
#include "calibration/UCalibrationRecord.h"
#include "tests/support/ToolProcess.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;

namespace {

QString WriteWorkedExample(const QTemporaryDir& dir, const char* name) {
    CalibrationRecord r;
    const int32_t low[16] = {0,    320,  640,  960,  1420, 1900, 2380, 2980,
                             3620, 4260, 5000, 5800, 6600, 7480, 8440, 9400};
    for (int i = 0; i < 32; ++i)
        r.Table[i] = i < 16 ? low[i] : 13000;
    r.WattsLed = 20;
    for (int n = 0; n < 12; ++n) {
        r.LedThresholds[n] = 20 * (n + 1);
        r.LedThresholdsX10[n] = 2 * (n + 1);
    }
    const QString path = dir.filePath(name);
    EXPECT_TRUE(WriteCalibrationFile(path, r));
    return path;
}

} // namespace

TEST(SimulatorAndMonitor, ReadingsErrorsAndSilence) {
    QTemporaryDir dir;
    const QString cal = WriteWorkedExample(dir, "cal.fwd");
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    QProcess monitor;
    monitor.start(ToolPath("merlowctl"),
                  {"monitor", sim.DevicePath(), "--csv", "--fwd", cal, "--ref", cal});
    auto has = [](const char* text) { return [text](const QString& l) { return l.contains(text); }; };

    EXPECT_FALSE(WaitForLine(monitor, 5000, has("time,status,fwd_adc")).isEmpty());
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data ok,100,20,10.175,2,2.5929")).isEmpty());

    sim.Command("bad 5");
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data error,0,0,")).isEmpty());
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data ok,100,20,")).isEmpty());

    sim.Command("pause 2500");
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data timeout - ? on receive ?,")).isEmpty());
    EXPECT_FALSE(WaitForLine(monitor, 5000, has(",Vantor data ok,100,20,")).isEmpty())
        << "readings resume after the pause";
    monitor.kill();
    monitor.waitForFinished();
}

TEST(SimulatorAndMonitor, CountStopsTheMonitorAndBadPortsFail) {
    SimProcess sim({"--fwd", "ramp:0:1000:2"});
    QProcess monitor;
    monitor.start(ToolPath("merlowctl"), {"monitor", sim.DevicePath(), "--count", "4"});
    ASSERT_TRUE(monitor.waitForFinished(10000));
    EXPECT_EQ(monitor.exitCode(), 0);
    EXPECT_EQ(monitor.readAllStandardOutput().count('\n'), 4);

    QProcess bad;
    bad.start(ToolPath("merlowctl"), {"monitor", "/dev/no-such-port", "--count", "1"});
    ASSERT_TRUE(bad.waitForFinished(10000));
    EXPECT_EQ(bad.exitCode(), 1);
    EXPECT_TRUE(bad.readAllStandardError().contains("Failed to open serial port /dev/no-such-port"));
}
