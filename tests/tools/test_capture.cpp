// merlowctl capture against the two simulators: the module stepping its
// power and a reference meter following it.
#include "base/CalibrationRecord.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Drives merlowctl capture as a child process and checks its exit code, both output streams and
// the calibration file it leaves. A Bench supplies a simulated module and a simulated meter joined
// through one count file, and Capture runs the tool and hands back what it said as a CtlRun. The
// first test follows a whole capture through to the stored record; the others make the meter, the
// port, the arguments or the output path fail. Status 2 stands for refused arguments, status 1 for
// a capture that could not be done. Bench relies on its member order: the folder must exist before
// the count file's path is formed, and both before the simulators start.
struct Bench {
    QTemporaryDir dir;
    QString counts = dir.filePath("counts");
    // Seven levels from 100 to 900, each held 0.8 s.
    SimProcess module{{"--quiet", "--fwd", "steps:100:900:7:0.8", "--ref", "fixed:40", "--count-file", counts}};
    RefMeterProcess meter{{"--count-file", counts, "--noise", "0.2"}};
};

// Holds what one finished run left behind, so that a test can look at the status and the two
// streams separately.
struct CtlRun {
    int code = -1;
    QByteArray out, err;
};

// Runs the capture verb with the given arguments and blocks until it ends. With ordinaryUser the
// command goes through CommandAsOrdinaryUser, which the file permission case needs because root is
// not held back by mode bits.
CtlRun Capture(const QStringList& args, bool ordinaryUser = false) {
    QProcess ctl;
    // Both forms yield a list with the program first and its arguments after it, so the start
    // below need not know which one was chosen.
    const QStringList command = ordinaryUser ? CommandAsOrdinaryUser(ToolPath("merlowctl"), QStringList{"capture"} + args)
                                             : QStringList{ToolPath("merlowctl"), "capture"} + args;
    ctl.start(command.first(), command.mid(1));
    CtlRun run;
    // One pass through the module's seven levels takes 7 x 0.8 = 5.6 s, so 30 s leaves room for a
    // capture that has to wait for levels, and still bounds a run that hangs.
    if (!ctl.waitForFinished(30000))
        ctl.kill();
    run.code = ctl.exitCode();
    run.out = ctl.readAllStandardOutput();
    run.err = ctl.readAllStandardError();
    return run;
}

} // namespace

// Row 1 is the zero point, as in the editor; the points follow from row 2.
// The meter reads behind a 3 dB attenuator (half the power), twice a reading.
TEST(MerlowctlCapture, CapturesAFullCalibrationFromTheTwoSimulators) {
    Bench bench;
    const QString out = bench.dir.filePath("captured.fwd");
    const CtlRun run = Capture({bench.module.DevicePath(), "--reference", bench.meter.Url(), "--direction", "fwd",
                             "--points", "6", "--settle", "0.3", "--offset-db", "3.01", "--average", "2", "-o",
                             out});
    // An assertion, because the output and the file examined below mean nothing after a failed
    // run; the tool's own error text is shown with it.
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "Merlow,RefMeterSim,0,1.0\n");
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    // Six JSON lines, one for each point, and then the path of the file written. takeLast checks
    // that path and also removes it, so the loop below sees points only.
    ASSERT_EQ(lines.size(), 7) << run.out.toStdString();
    EXPECT_EQ(lines.takeLast(), out.toUtf8());
    QList<int> counts;
    for (int k = 0; k < lines.size(); ++k) {
        const QJsonObject point = QJsonDocument::fromJson(lines[k]).object();
        EXPECT_EQ(point.value("point").toInt(), k + 1);
        // The levels lie 800 / 6 = 133.3 counts apart, which rounds to 100, 233, 367, 500, 633,
        // 767 and 900. Six points are asked of seven levels, so one level stays out and the test
        // cannot fix which count belongs to which point.
        const int adc = point.value("adc").toInt();
        EXPECT_TRUE(QList<int>({100, 233, 367, 500, 633, 767, 900}).contains(adc)) << "a level of the module's: " << adc;
        // The simulated meter: 200 W at count 1000, with the square of the count.
        EXPECT_NEAR(point.value("watts").toDouble(), 2 * 200 * (adc / 1000.0) * (adc / 1000.0), 0.003 * 400);
        counts.append(adc);
    }
    merlow::CalibrationRecord record;
    ASSERT_TRUE(merlow::ReadCalibrationFile(out, record));
    // The printed lines come in the order the points were taken, while the record must hold them
    // by rising count, so the counts are sorted before the comparison.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(record.Points[0], (merlow::CalPoint{0, 0})) << "the zero point";
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(record.Points[k + 1].ADC, counts[k]) << "in the order of their counts";
    // Six captured points fill indexes 1 to 6; the next one must still be empty.
    EXPECT_EQ(record.Points[7], (merlow::CalPoint{0, 0}));
    EXPECT_NE(record.Table[31], 0) << "normalised";
    EXPECT_EQ(record.WattsLed, 20) << "a new calibration's fields";
}

// One bench serves all three runs. The meter's fault stays set after the first, which does no
// harm: the second run is expected to report its port, and the third is pointed at another
// address.
TEST(MerlowctlCapture, MeterAndModuleFailuresEndTheCaptureWithTheirMessage) {
    Bench bench;
    bench.meter.Apply("fault garbage");
    CtlRun run = Capture({bench.module.DevicePath(), "--reference", bench.meter.Url(), "--direction", "ref",
                       "--points", "6", "-o", bench.dir.filePath("none.ref")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Reference meter " + bench.meter.Url().toUtf8() +
                                 ": the answer \"OVLD#!\" to \"MEAS:POW?\" is not a number"))
        << run.err.toStdString();
    // No point line and no path may appear when the very first reading is unusable, and the file
    // named by -o must not exist either.
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(QFile::exists(bench.dir.filePath("none.ref")));

    run = Capture({bench.dir.filePath("no-port"), "--reference", bench.meter.Url(), "--direction", "fwd", "--points",
                   "6"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Failed to open serial port")) << run.err.toStdString();

    // The module's real port is used here, so the refused connection to the meter is the only
    // thing that can fail.
    run = Capture({bench.module.DevicePath(), "--reference", "tcp://127.0.0.1:1", "--direction", "fwd", "--points",
                   "6"});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("Reference meter tcp://127.0.0.1:1: cannot connect: Connection refused"))
        << run.err.toStdString();
}

TEST(MerlowctlCapture, RefusesWhatCannotMakeACalibration) {
    // No simulator is needed, since the refusal must come from the arguments alone. The list
    // leaves out --points so that each case can add its own; the two cases that need another
    // reference or direction spell out the whole line.
    const QStringList base{"/dev/null", "--reference", "tcp://127.0.0.1", "--direction", "fwd"};
    const struct {
        QStringList args;
        const char* error;
    } cases[] = {
        {base + QStringList{"--points", "5"}, "--points must lie in 6..31"},
        {base + QStringList{"--points", "32"}, "--points must lie in 6..31"},
        {base + QStringList{"--points", "6", "--average", "0"}, "--average must lie in 1..100"},
        {base + QStringList{"--points", "6", "--average", "101"}, "--average must lie in 1..100"},
        {base + QStringList{"--points", "6", "--offset-db", "100.5"}, "--offset-db"},
        {base + QStringList{"--points", "6", "--offset-db", "x"}, "--offset-db"},
        {{"/dev/null", "--reference", "ftp://x", "--direction", "fwd", "--points", "6"}, "--reference:"},
        {{"/dev/null", "--reference", "tcp://x", "--direction", "up", "--points", "6"}, "usage:"},
        {base + QStringList{"--points", "6", "--unit", "mW"}, "--unit is W or dBm"},
        {base + QStringList{"--points", "6", "--settle", "0"}, "--settle"},
    };
    for (const auto& c : cases) {
        // Status 2 rather than 1 shows that the arguments were refused before the port or the
        // meter could fail. The numeric cases sit just outside their limits, such as 5 and 32 for
        // 6..31.
        const CtlRun run = Capture(c.args);
        EXPECT_EQ(run.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    }
}

// A meter answering what no line can carry ends the capture with the
// reason, and nothing is written.
TEST(MerlowctlCapture, ImpossiblePowersEndTheCaptureAndWriteNothing) {
    // The meter gives one fixed answer, and --unit says how to take it. 1e5 dBm would be 10^9997
    // W, beyond what a double can hold, hence no finite power. 12.34 W is a fine first point, but
    // the next count brings the same power, so that capture ends with one point already printed.
    const struct {
        const char* answer;
        const char* unit;
        const char* reason;
        int pointsBefore; // taken before the refusal
    } cases[] = {
        {"-5", "W", "reads -5 W at count ", 0},
        {"1e30", "W", ": more than the 99999.99 W a calibration point can hold", 0},
        {"1e5", "dBm", "the reference reads no finite power at count ", 0},
        {"12.34", "W", "the power must rise with the count by more than the meter's noise (1 %)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // A new bench for each case, so that one case's fixed answer cannot reach the next.
        Bench bench;
        bench.meter.Apply(QByteArray("answer ") + c.answer);
        const QString out = bench.dir.filePath("none.fwd");
        const CtlRun run = Capture({bench.module.DevicePath(), "--reference", bench.meter.Url(), "--direction", "fwd",
                                 "--points", "6", "--settle", "0.3", "--unit", c.unit, "-o", out});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains("Reference meter " + bench.meter.Url().toUtf8() + ": the reference reads "))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
        // Each point taken is one line, and a failed capture prints no path, so the newlines count
        // the points.
        EXPECT_EQ(run.out.count('\n'), c.pointsBefore) << run.out.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

// A folder that cannot take the file is said before the capture starts,
// with the system's reason.
TEST(MerlowctlCapture, AnOutputThatCannotBeWrittenIsSaidFirst) {
    QTemporaryDir dir;
    // QTemporaryDir makes its folder for the owner alone. Others must be able to pass through it,
    // or the ordinary user would be stopped here and not at the read-only folder inside.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
    ASSERT_EQ(chmod(QFile::encodeName(dir.filePath("ro")).constData(), 0555), 0);
    // Neither the port nor the meter address can work, so an error about the output proves that it
    // was checked before them. The list ends in -o, and each run appends the path.
    const QStringList args{"/dev/null", "--reference", "tcp://127.0.0.1:1", "--direction", "fwd", "--points", "6",
                           "-o"};
    const struct {
        QString out;
        bool ordinaryUser;
        QString error;
    } cases[] = {
        {dir.filePath("ro/x.fwd"), true, "cannot write " + dir.filePath("ro/x.fwd") + ": Permission denied"},
        {dir.filePath("gone/x.fwd"), false,
         "cannot write " + dir.filePath("gone/x.fwd") + ": the folder " + dir.filePath("gone") + " does not exist"},
    };
    for (const auto& c : cases) {
        const CtlRun run = Capture(args + QStringList{c.out}, c.ordinaryUser);
        EXPECT_EQ(run.code, 1) << c.out.toStdString();
        // Compared whole, not searched, so no port or meter message may stand beside this one.
        EXPECT_EQ(QString::fromLocal8Bit(run.err), "merlowctl: " + c.error + "\n");
    }
    // Where it can be written, the capture goes on (to the port's failure
    // here) and leaves no trace of the check.
    const CtlRun run = Capture(args + QStringList{dir.filePath("x.fwd")});
    EXPECT_TRUE(run.err.contains("Failed to open serial port")) << run.err.toStdString();
    // Hidden entries are listed too, so a leftover trial file with a dot name would also be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"ro"});
}
