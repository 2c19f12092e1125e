// `merlowctl monitor` with the high-SWR alarm, end to end over the module
// simulator's pseudo-terminal.
#include "base/CalibrationRecord.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WorkedExample.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;

// The simulator's counts 100 and 20 read 10.175 W forward, 2 W reflected
// and an SWR of 2.592929 through the worked example.
TEST(MonitorAlarm, TripsOnceArmedAndHighForThreeReadings) {
    // One calibration serves both directions and all cases; each case changes just the options,
    // against constant counts.
    QTemporaryDir dir;
    const QString cal = dir.filePath("cal.fwd");
    ASSERT_TRUE(WriteCalibrationFile(cal, WorkedExampleConverted()));
    // The constant ratio of 2.592929 lies between the thresholds 2.5 and 2.6, and the forward
    // 10.175 W falls just short of an arming level of 10.18. The cases thus differ by a narrow
    // margin in one condition at a time. Status 3 is the exit at a trip.
    const struct {
        const char* why;
        QStringList options;
        int exitCode;
        int firstAlarmRow; // the first row with alarm 1, counted from 1; 0 for none
    } cases[] = {
        {"high and armed: ends at the trip", {"--alarm-swr", "2.5", "--exit-on-alarm"}, 3, 3},
        {"high and armed, going on", {"--alarm-swr", "2.5", "--count", "6"}, 0, 3},
        {"below the threshold", {"--alarm-swr", "2.6", "--count", "6"}, 0, 0},
        {"below the arming level", {"--alarm-swr", "2.5", "--arm-watts", "10.18", "--count", "6"}, 0, 0},
    };
    // Each case gets a new simulator and a new monitor, so no count of high readings carries over
    // from the case before.
    for (const auto& c : cases) {
        SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
        QProcess monitor;
        // The first case has no --count, so the trip is what has to end it; otherwise the wait
        // below runs out.
        monitor.start(ToolPath("merlowctl"),
                      QStringList{"monitor", sim.DevicePath(), "--csv", "--fwd", cal, "--ref", cal} + c.options);
        ASSERT_TRUE(monitor.waitForFinished(10000)) << c.why;
        EXPECT_EQ(monitor.exitCode(), c.exitCode) << c.why;
        const QStringList lines = QString::fromUtf8(monitor.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty()) << c.why;
        EXPECT_EQ(lines[0], "time,status,fwd_adc,ref_adc,fwd_w,ref_w,swr,alarm") << c.why;
        // Row 0 is the header, which leaves 0 free to mean that no alarm was seen.
        int firstAlarmRow = 0;
        for (int row = 1; row < lines.size(); ++row) {
            EXPECT_TRUE(lines[row].contains(",Vantor data ok,100,20,10.175,2,2.592929,")) << c.why << lines[row].toStdString();
            // Remembers the first alarm row and no later one. With the trip at the third reading,
            // rows 1 and 2 must end in ",0" and the rows from 3 on in ",1".
            if (firstAlarmRow == 0 && lines[row].endsWith(",1"))
                firstAlarmRow = row;
            // Once tripped, high as long as the readings are.
            EXPECT_TRUE(lines[row].endsWith(firstAlarmRow == 0 ? ",0" : ",1")) << c.why << lines[row].toStdString();
        }
        EXPECT_EQ(firstAlarmRow, c.firstAlarmRow) << c.why;
        if (c.exitCode == 3) {
            // The header and three readings, the third being the one that trips.
            EXPECT_EQ(lines.size(), 4) << c.why << ": no row after the trip";
        }
        // The whole of standard error is compared, so the message must appear once per trip, not
        // once per row: the case of six readings has several alarm rows and still one line.
        EXPECT_EQ(QString::fromUtf8(monitor.readAllStandardError()), c.firstAlarmRow == 0 ? QString() : "ALARM swr=2.592929 fwd=10.175 ref=2\n") << c.why;
    }
}

TEST(MonitorAlarm, BadAlarmOptionsAreUsageErrors) {
    const struct {
        QStringList options;
        const char* error;
    } cases[] = {
        {{"--alarm-swr", "1.0"}, "merlowctl: --alarm-swr must lie in 1.1..10: \"1.0\""},
        {{"--alarm-swr", "10.01"}, "merlowctl: --alarm-swr must lie in 1.1..10: \"10.01\""},
        {{"--alarm-swr", "three"}, "merlowctl: --alarm-swr is not a number: \"three\""},
        {{"--alarm-swr", "3", "--arm-watts", "-1"}, "merlowctl: --arm-watts must lie in 0..100000: \"-1\""},
        {{"--arm-watts", "5"}, "merlowctl: --arm-watts needs --alarm-swr"},
        {{"--exit-on-alarm"}, "merlowctl: --exit-on-alarm needs --alarm-swr"},
        {{"--alarm-swr"}, "merlowctl: --alarm-swr needs a value"},
    };
    // The port does not exist, so getting the option's message and status 2 shows that options are
    // checked before the port is opened.
    for (const auto& c : cases) {
        QProcess p;
        p.start(ToolPath("merlowctl"), QStringList{"monitor", "/dev/no-such-port"} + c.options);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << c.error;
        // Compared in full, which also rules out a second message about the port.
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardError()), QString(c.error) + "\n");
    }
}
