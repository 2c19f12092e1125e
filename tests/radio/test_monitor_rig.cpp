// `merlowctl monitor --rig` over the module simulator, with a real rigctld:
// the frequency and the band's set in every row, the set's pair converting,
// and an alarm that unkeys the radio before the tool ends.

#include "base/CalibrationRecord.h"
#include "calibration/CalibrationSets.h"
#include "tests/radio/Rigctld.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WorkedExample.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::calibration;

namespace {

// Gives the tool a data folder of its own, with sets already stored before any run starts. Only
// the 20 m set holds the worked example's records; the 40 m set has default ones, so the expected
// watts also tell which set was used.
struct MonitorRig : testing::Test {
    MonitorRig() {
        // Qt takes the user's data folder from this variable on Linux, so the tool finds the sets
        // below and not those of the account running the tests.
        env.insert("XDG_DATA_HOME", data.path());
        // The sets live where the program keeps them under this data folder.
        CalibrationSets sets(data.filePath("Dalmo/MerLow/Calsets"));
        CalibrationRecord none;
        EXPECT_TRUE(sets.Add({"20 m", 14.0e6, 14.35e6, WorkedExampleConverted(), WorkedExampleConverted(), {}, {}}));
        EXPECT_TRUE(sets.Add({"40 m", 7.0e6, 7.3e6, none, none, {}, {}}));
    }
    // Runs the tool to its end and returns the lines of its standard output. The exit code and the
    // error text are filled in only when asked for, and replaced on each call.
    QStringList Rows(const QStringList& args, int* code = nullptr, QString* err = nullptr) {
        QProcess monitor;
        monitor.setProcessEnvironment(env);
        monitor.start(ToolPath("merlowctl"), args);
        EXPECT_TRUE(monitor.waitForFinished(20000));
        if (code)
            *code = monitor.exitCode();
        if (err)
            *err = QString::fromUtf8(monitor.readAllStandardError());
        return QString::fromUtf8(monitor.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    QTemporaryDir data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Rigctld radio;
};

} // namespace

TEST_F(MonitorRig, EveryRowCarriesTheFrequencyAndTheSetThatConverts) {
    SKIP_WITHOUT_RIGCTLD();
    ASSERT_TRUE(radio.Start());
    radio.Rigctl({"F", "14200000"});
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    // No calibration files are passed here, so the 10.175 W expected below can only come from the
    // set of the band.
    const QStringList rows =
        Rows({"monitor", sim.DevicePath(), "--csv", "--count", "40", "--rig", radio.Url(), "--follow-band"});
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0], "time,status,fwd_adc,ref_adc,fwd_w,ref_w,swr,freq_hz,set");
    // Only the last of the rows is checked, which leaves room for rows written before the radio's
    // first answer.
    ASSERT_TRUE(rows.last().endsWith(",14200000,20 m")) << rows.last().toStdString();
    EXPECT_TRUE(rows.last().contains(",Vantor data ok,100,20,10.175,2,2.592929,")) << "the set's pair converts";
}

TEST_F(MonitorRig, AnAlarmUnkeysTheRadioBeforeTheToolEnds) {
    SKIP_WITHOUT_RIGCTLD();
    ASSERT_TRUE(radio.Start());
    radio.Rigctl({"F", "14200000"});
    // The radio is keyed first; otherwise the 0 read at the end would prove nothing.
    radio.Rigctl({"T", "1"});
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    const QString cal = data.filePath("w.cal");
    ASSERT_TRUE(WriteCalibrationFile(cal, WorkedExampleConverted()));
    int code = 0;
    QString err;
    // ADC 100 and 20 convert to an SWR of 2.592929, just over the limit of 2.5, so the alarm trips
    // and ends the run.
    Rows({"monitor", sim.DevicePath(), "--fwd", cal, "--ref", cal, "--alarm-swr", "2.5", "--exit-on-alarm", "--rig",
          radio.Url(), "--unkey-on-alarm"},
         &code, &err);
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(err.contains("merlowctl: radio unkeyed")) << err.toStdString();
    // Asked of rigctld after the tool has exited, so the unkeying must have been completed before
    // the end and not merely begun.
    EXPECT_EQ(radio.Rigctl({"t"}).value(0), "0");
}

TEST_F(MonitorRig, RadioOptionsWithoutARadioAreUsageErrors) {
    int code = 0;
    QString err;
    // In turn: following a band with no radio, an address without a scheme, and unkeying with no
    // alarm limit given. None of them needs a running rigctld, so this test isn't skipped without
    // one.
    for (const QStringList& options : {QStringList{"--follow-band"}, QStringList{"--rig", "127.0.0.1"},
                                       QStringList{"--rig", "rigctld://x", "--unkey-on-alarm"}}) {
        Rows(QStringList{"monitor", "/dev/null"} + options, &code, &err);
        EXPECT_EQ(code, 2) << options.join(' ').toStdString();
        EXPECT_FALSE(err.isEmpty());
    }
}
