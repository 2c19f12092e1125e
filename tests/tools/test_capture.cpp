// merlowctl capture against the two simulators: the module stepping its
// power and a reference meter following it.
#include "base/CalibrationRecord.h"
#include "tests/support/ToolProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Bench {
    QTemporaryDir dir;
    QString counts = dir.filePath("counts");
    // Seven levels from 100 to 900, each held 0.8 s.
    SimProcess module{{"--quiet", "--fwd", "steps:100:900:7:0.8", "--ref", "fixed:40", "--count-file", counts}};
    RefMeterProcess meter{{"--count-file", counts, "--noise", "0.2"}};
};

struct CtlRun {
    int code = -1;
    QByteArray out, err;
};

CtlRun Capture(const QStringList& args) {
    QProcess ctl;
    ctl.start(ToolPath("merlowctl"), QStringList{"capture"} + args);
    CtlRun run;
    if (!ctl.waitForFinished(30000))
        ctl.kill();
    run.code = ctl.exitCode();
    run.out = ctl.readAllStandardOutput();
    run.err = ctl.readAllStandardError();
    return run;
}

} // namespace

TEST(MerlowctlCapture, CapturesAFullCalibrationFromTheTwoSimulators) {
    Bench bench;
    const QString out = bench.dir.filePath("captured.fwd");
    const CtlRun run = Capture({bench.module.DevicePath(), "--reference", bench.meter.Url(), "--direction", "fwd",
                             "--points", "6", "--settle", "0.3", "-o", out});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "Merlow,RefMeterSim,0,1.0\n");
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 7) << run.out.toStdString();
    EXPECT_EQ(lines.takeLast(), out.toUtf8());
    QList<int> counts;
    for (int k = 0; k < lines.size(); ++k) {
        const QJsonObject point = QJsonDocument::fromJson(lines[k]).object();
        EXPECT_EQ(point.value("point").toInt(), k + 1);
        const int adc = point.value("adc").toInt();
        EXPECT_TRUE(QList<int>({100, 233, 367, 500, 633, 767, 900}).contains(adc)) << "a level of the module's: " << adc;
        // The simulated meter: 200 W at count 1000, with the square of the count.
        EXPECT_NEAR(point.value("watts").toDouble(), 200 * (adc / 1000.0) * (adc / 1000.0), 0.003 * 200);
        counts.append(adc);
    }
    merlow::CalibrationRecord record;
    ASSERT_TRUE(merlow::ReadCalibrationFile(out, record));
    std::sort(counts.begin(), counts.end());
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(record.Points[k].ADC, counts[k]) << "in the order of their counts";
    EXPECT_NE(record.Table[31], 0) << "normalised";
    EXPECT_EQ(record.WattsLed, 20) << "a new calibration's fields";
}

TEST(MerlowctlCapture, MeterAndModuleFailuresEndTheCaptureWithTheirMessage) {
    Bench bench;
    bench.meter.Apply("fault garbage");
    CtlRun run = Capture({bench.module.DevicePath(), "--reference", bench.meter.Url(), "--direction", "ref",
                       "--points", "6", "-o", bench.dir.filePath("none.ref")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Reference meter " + bench.meter.Url().toUtf8() +
                                 ": the answer \"OVLD#!\" to \"MEAS:POW?\" is not a number"))
        << run.err.toStdString();
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(QFile::exists(bench.dir.filePath("none.ref")));

    run = Capture({bench.dir.filePath("no-port"), "--reference", bench.meter.Url(), "--direction", "fwd", "--points",
                   "6"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Failed to open serial port")) << run.err.toStdString();

    run = Capture({bench.module.DevicePath(), "--reference", "tcp://127.0.0.1:1", "--direction", "fwd", "--points",
                   "6"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Reference meter tcp://127.0.0.1:1: cannot connect: Connection refused"))
        << run.err.toStdString();
}

TEST(MerlowctlCapture, RefusesWhatCannotMakeACalibration) {
    const QStringList base{"/dev/null", "--reference", "tcp://127.0.0.1", "--direction", "fwd"};
    const struct {
        QStringList args;
        const char* error;
    } cases[] = {
        {base + QStringList{"--points", "5"}, "--points must lie in 6..32"},
        {base + QStringList{"--points", "33"}, "--points must lie in 6..32"},
        {{"/dev/null", "--reference", "ftp://x", "--direction", "fwd", "--points", "6"}, "--reference:"},
        {{"/dev/null", "--reference", "tcp://x", "--direction", "up", "--points", "6"}, "usage:"},
        {base + QStringList{"--points", "6", "--unit", "mW"}, "--unit is W or dBm"},
        {base + QStringList{"--points", "6", "--settle", "0"}, "--settle"},
    };
    for (const auto& c : cases) {
        const CtlRun run = Capture(c.args);
        EXPECT_EQ(run.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    }
}
