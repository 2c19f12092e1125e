// merlowctl's file and conversion verbs.
#include "base/CalibrationRecord.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WorkedExample.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace merlow;

namespace {

// Outcome of one merlowctl run. Ctl fills it, Json parses its `out`, and the tests compare `code`
// and `err`. The two streams are kept apart so that a message on standard error cannot spoil the
// JSON.
struct CtlRun {
    int code = -1;
    QByteArray out, err;
};

// Runs the tool to its end with the test's own environment, waiting at most ten seconds. Both
// streams are read after the wait, so they hold the whole output of a finished run. Tests that
// need another environment start their own QProcess instead.
CtlRun Ctl(const QStringList& args) {
    QProcess p;
    p.start(ToolPath("merlowctl"), args);
    p.waitForFinished(10000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Output that is not a JSON object gives an empty object, whose lookups return defaults such as 0
// or "". A failed run therefore shows up as wrong values, not as a crash.
QJsonObject Json(const CtlRun& run) { return QJsonDocument::fromJson(run.out).object(); }

} // namespace

TEST(Merlowctl, MakeEncodesLikeTheEditorAndShowReadsItBack) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.ref");
    // Values go in as decimal text and come back as scaled whole numbers: 0.7 is stored as 7
    // tenths, 12.5 as 125 tenths. The comment argument holds a backslash and an n, two characters,
    // which the tool turns into the CR LF expected below.
    CtlRun made = Ctl({"make", file, "--watts-led", "0.7", "--mismatch", "12.5", "--comment",
                    "Dummy load\\nbench 2", "0:0", "100:0.29", "200:12.345", "300:2.3"});
    ASSERT_EQ(made.code, 0) << made.err.constData();
    const QJsonObject o = Json(Ctl({"show", file}));
    const QStringList keys = {"WattsLed", "WattsdB", "Reserved", "MismatchWatts", "Comment",
                              "Points", "Table", "LedThresholds", "LedThresholdsX10"};
    // The count is compared as well as the names, so an added key fails here just as a missing one
    // does.
    EXPECT_EQ(o.keys().size(), keys.size());
    for (const QString& k : keys)
        EXPECT_TRUE(o.contains(k)) << k.toStdString();
    EXPECT_EQ(o["WattsLed"].toInt(), 7);
    EXPECT_EQ(o["WattsdB"].toInt(), 40) << "default 0.40";
    EXPECT_EQ(o["MismatchWatts"].toInt(), 125);
    EXPECT_EQ(o["Comment"].toString(), "Dummy load\r\nbench 2");
    const QJsonArray points = o["Points"].toArray();
    // The record has room for 32 points whatever the number given; the four from the command line
    // come first and the rest read 0,0.
    ASSERT_EQ(points.size(), 32);
    // 0.29 times 100 is slightly below 29 in double arithmetic, so cutting the product off would
    // store 28. The next lines pin the neighbouring cases: 12.345 loses its third decimal and
    // gives 1234, and 2.3 gives 230.
    EXPECT_EQ(points[1].toArray(), (QJsonArray{100, 29}));
    EXPECT_EQ(points[2].toArray(), (QJsonArray{200, 1234}));
    EXPECT_EQ(points[3].toArray(), (QJsonArray{300, 230}));
    EXPECT_EQ(points[4].toArray(), (QJsonArray{0, 0}));
    EXPECT_EQ(o["Table"].toArray().size(), 32);
    EXPECT_EQ(o["LedThresholdsX10"].toArray().size(), 12);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The exact size of a calibration file. BadInputExitsNonZeroWithAMessage relies on the same
    // number when it writes 751 bytes, one too few.
    EXPECT_EQ(f.size(), 752);
}

TEST(Merlowctl, WattsShowsWhatTheWindowShows) {
    QTemporaryDir dir;
    ASSERT_TRUE(WriteCalibrationFile(dir.filePath("c.fwd"), WorkedExampleConverted()));
    // The arguments are the forward file, the reflected file, then the forward and reflected
    // counts. One calibration serves both sides here.
    const CtlRun run = Ctl({"watts", dir.filePath("c.fwd"), dir.filePath("c.fwd"), "511", "0"});
    ASSERT_EQ(run.code, 0) << run.err.constData();
    const QJsonObject o = Json(run);
    // The number is checked unrounded, while the next line checks its text with two decimals:
    // 128.875 is shown as 128.88.
    EXPECT_DOUBLE_EQ(o["FwdWatts"].toDouble(), 128.875);
    EXPECT_EQ(o["Wfwd"].toString(), "128.88 W");
    EXPECT_EQ(o["Wref"].toString(), "0.00 W");
    // With no reflected power the ratio is at its lowest, 1.00.
    EXPECT_EQ(o["swr"].toString(), "1.00");
    EXPECT_EQ(o["ADfwd"].toString(), "511");
    EXPECT_EQ(o["Bars"].toArray(), (QJsonArray{12, 0, 0, 0}));
    EXPECT_EQ(o["ScaleF"].toArray()[11].toString(), "24.0");
    EXPECT_EQ(o["ScaleRS"].toArray()[0].toString(), "0.20");
}

TEST(Merlowctl, BadInputExitsNonZeroWithAMessage) {
    QTemporaryDir dir;
    QFile shortFile(dir.filePath("short.fwd"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // One byte short of a whole record, so a reader that accepts a partial file is caught.
    shortFile.write(QByteArray(751, 0));
    shortFile.close();
    // `message` is a part of the expected standard error, not the whole of it.
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    // Status 2 stands for arguments that cannot be used, status 1 for proper arguments whose file
    // cannot be read or written. The two rows with the same no/dir path look for two parts of one
    // message: what failed, and the system's reason.
    const Case cases[] = {
        {{"show", dir.filePath("short.fwd")}, 1, "cannot read a calibration"},
        {{"show", dir.filePath("missing.fwd")}, 1, "cannot read a calibration"},
        {{"make", dir.filePath("x.fwd"), "100"}, 2, "ADC:WATTS"},
        {{"make", dir.filePath("x.fwd"), "abc:1"}, 2, "not a whole number"},
        {{"make", dir.filePath("x.fwd"), "2000:1"}, 2, "0..1023"},
        {{"make", dir.filePath("x.fwd"), "--watts-led", "2.05", "1:1"}, 2, "at most 1 decimals"},
        {{"make", dir.filePath("x.fwd"), "--watts-db", "9", "1:1"}, 2, "0..8"},
        {{"make", dir.filePath("no/dir/x.fwd"), "1:1"}, 1, "cannot write"},
        {{"make", dir.filePath("no/dir/x.fwd"), "1:1"}, 1, ": No such file or directory"},
        {{"watts", "a", "b", "c"}, 2, "usage"},
        {{"frobnicate"}, 2, "usage"},
    };
    // The checks in the loop are EXPECTs, so one failing row does not hide the rows after it.
    for (const Case& c : cases) {
        const CtlRun run = Ctl(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.constData();
    }
}

// A calibration saved onto a device is written into it, never renamed over
// it: a full one fails with the system's reason and stays a device.
TEST(Merlowctl, SavesOntoADeviceWriteItAndKeepIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making device nodes (mknod) needs root";
    QTemporaryDir dir;
    const QString full = dir.filePath("full"), null = dir.filePath("null"), cal = dir.filePath("c.fwd");
    // On Linux character device 1,7 is the one behind /dev/full: it opens normally but each write
    // fails with "No space left on device". Device 1,3 below is /dev/null, which accepts
    // everything. Private nodes in the temporary folder keep the system's own out of reach of a
    // save that replaces its target.
    ASSERT_EQ(::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    ASSERT_EQ(::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_TRUE(WriteCalibrationFile(cal, WorkedExampleEntered()));
    // `message` is the entire standard error here, so an empty one demands that a successful save
    // prints nothing there.
    const struct {
        QStringList args;
        int code;
        QByteArray message;
    } cases[] = {
        {{"make", full, "1:1"}, 1, "merlowctl: cannot write " + full.toUtf8() + ": No space left on device\n"},
        {{"normalise", cal, "-o", full}, 1, "merlowctl: cannot write " + full.toUtf8() + ": No space left on device\n"},
        {{"make", null, "1:1"}, 0, ""},
        {{"normalise", cal, "-o", null}, 0, ""},
    };
    for (const auto& c : cases) {
        const CtlRun run = Ctl(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_EQ(run.err, c.message);
        // Both nodes are looked at after each run. A save that wrote a temporary file and renamed
        // it over the target would leave a regular file in the node's place.
        for (const QString& node : {full, null}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(node).constData(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << node.toStdString() << " is still a device";
        }
    }
    // QDir::System is needed for device nodes to be listed at all. The exact list also catches a
    // temporary file left behind by a save that failed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"c.fwd", "full", "null"}));
}

TEST(Merlowctl, SettingsPrintsTheStoreAndLeavesItAsItWas) {
    QTemporaryDir config;
    QDir().mkpath(config.filePath("Dalmo"));
    const QString store = config.filePath("Dalmo/MerLow.conf");
    // The store mixes values that are taken as they are, such as -5, with others the program reads
    // differently: ScaleMode=smfit comes back as smAdjust and PeakHoldMs=200 as 0. Settings left
    // out, such as mainformtop, must come back as defaults.
    const QByteArray ini = "[RS232]\ncomport=/dev/ttyUSB0\n[coordinates]\nmainformleft=5000\n"
                           "[DxSummaryPrinting]\nScaleMode=smfit\nPageFooterFontColor=-5\n"
                           "[MerlowBench]\nAlarmSwr=2.5\nPeakHoldMs=200\n";
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ini);
    f.close();

    // The second run would show different values if the first had written anything back.
    for (int run = 0; run < 2; ++run) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the child alone at the temporary store; the settings of the user running the
        // tests are neither read nor touched.
        env.insert("XDG_CONFIG_HOME", config.path());
        p.setProcessEnvironment(env);
        p.start(ToolPath("merlowctl"), {"settings"});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        EXPECT_EQ(o["comport"].toString(), "/dev/ttyUSB0");
        EXPECT_EQ(o["mainformleft"].toInt(), 5000) << "no screen, no clamp";
        EXPECT_EQ(o["mainformtop"].toInt(), 30);
        EXPECT_EQ(o["ScaleMode"].toString(), "smAdjust") << "shown as the program takes it: exact texts only";
        EXPECT_EQ(o["PageFooterFontColor"].toInt(), -5);
        EXPECT_EQ(o["PrintInColor"].toBool(), true);
        // Our own sections too, each an object, with what the program makes
        // of what is stored: a hold under half a second is no hold.
        const QJsonObject bench = o["MerlowBench"].toObject();
        EXPECT_EQ(bench["AlarmSwr"].toDouble(), 2.5);
        EXPECT_EQ(bench["PeakHoldMs"].toInt(), 0);
        // Neither this section nor MerlowPublish is in the file, yet both are printed, filled with
        // defaults.
        EXPECT_EQ(o["MerlowReference"].toObject()["Query"].toString(), "MEAS:POW?");
        EXPECT_EQ(o["MerlowPublish"].toObject()["Rate"].toInt(), 5);
        // An exact total of 65 top-level keys, so a setting that is added or dropped must be
        // counted here too.
        EXPECT_EQ(o.keys().size(), 16 + 4 + 45);
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: defaults written out, reordered sections or corrected values would
    // all show.
    EXPECT_EQ(f.readAll(), ini);
}

// Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
// here. Each verb has to refuse the file instead of waiting on it.
TEST(Merlowctl, AFifoIsNotACalibration) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.fwd");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList verbs[] = {{"show", fifo}, {"normalise", fifo}, {"message", fifo, "--forward"}};
    for (const QStringList& args : verbs) {
        const CtlRun run = Ctl(args);
        EXPECT_EQ(run.code, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("cannot read a calibration")) << run.err.constData();
    }
}

// The sets live where the window keeps them; what cannot be kept is refused
// with the reason and leaves them as they were.
TEST(MerlowctlSets, AddListExportRemoveImport) {
    QTemporaryDir data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data.path());
    // Like Ctl, but with the data folder redirected, so that all runs in this test share one
    // private store.
    const auto ctl = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(ToolPath("merlowctl"), args);
        p.waitForFinished(10000);
        return CtlRun{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    };
    const QString fwd = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.fwd");
    const QString ref = QStringLiteral(MERLOW_BIN_DIR "/Caldata/Dalmo_default.ref");
    CtlRun run = ctl({"sets", "add", "20 m", "--from", "14M", "--to", "14.35M", "--fwd", fwd, "--ref", ref,
                      "--note", "dipole"});
    ASSERT_EQ(run.code, 0) << run.err.constData();
    // 13.9 to 14.1 MHz shares the stretch from 14.0 to 14.1 with the stored set, which is enough
    // to refuse it.
    run = ctl({"sets", "add", "wide", "--from", "13.9M", "--to", "14.1M", "--fwd", fwd, "--ref", ref});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains("overlaps the set \"20 m\"")) << run.err.constData();
    // An unreadable frequency is an argument error, status 2, where the overlap above gave 1. The
    // next line adds the same name with success and mixes notations: 7000k and 7300000 are both
    // accepted.
    EXPECT_EQ(ctl({"sets", "add", "40 m", "--from", "7000k", "--to", "abc", "--fwd", fwd, "--ref", ref}).code, 2);
    ASSERT_EQ(ctl({"sets", "add", "40 m", "--from", "7000k", "--to", "7300000", "--fwd", fwd, "--ref", ref}).code, 0);

    run = ctl({"sets", "list", "--json"});
    // One JSON object per line. Without trimmed() the final newline would add an empty third
    // entry.
    QList<QByteArray> lines = run.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << run.out.constData();
    const QJsonObject twenty = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(twenty["name"].toString(), "20 m");
    EXPECT_EQ(twenty["from_hz"].toInteger(), 14000000);
    EXPECT_EQ(twenty["to_hz"].toInteger(), 14350000);
    EXPECT_EQ(twenty["note"].toString(), "dipole");
    EXPECT_EQ(twenty["last_upload"].toString(), "");

    const QString exported = data.filePath("20m.json");
    ASSERT_EQ(ctl({"sets", "export", "20 m", exported}).code, 0);
    ASSERT_EQ(ctl({"sets", "remove", "20 m"}).code, 0);
    // Removing a set that is no longer there is a failure, not a silent success.
    EXPECT_EQ(ctl({"sets", "remove", "20 m"}).code, 1);
    EXPECT_EQ(ctl({"sets", "list"}).out.count('\n'), 1);
    run = ctl({"sets", "import", exported});
    ASSERT_EQ(run.code, 0) << run.err.constData();
    EXPECT_EQ(run.out, "20 m\n");
    // The refused second import must leave the two sets alone, which the count on the next line
    // confirms.
    EXPECT_EQ(ctl({"sets", "import", exported}).code, 1) << "already there";
    EXPECT_EQ(ctl({"sets", "list"}).out.count('\n'), 2);
    EXPECT_TRUE(QFile::exists(data.filePath("Dalmo/MerLow/Calsets/sets.json")));
    EXPECT_EQ(ctl({"uploads"}).out, "") << "nothing uploaded yet";
}
