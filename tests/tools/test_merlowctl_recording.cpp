// merlowctl record and replay against the module simulator: a captured
// session replayed prints exactly the rows monitor prints for those counts.
#include "base/CalibrationRecord.h"
#include "readings/RawRecording.h"
#include "readings/ReadingCsv.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WorkedExample.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace merlow;

namespace {

// Outcome of one finished run: exit status and both streams. Rows are compared through `out`,
// messages through `err`.
struct ToolRun {
    int code = -1;
    QByteArray out, err;
};

// Runs merlowctl to its end and collects what it left. It suits commands that stop by themselves;
// tests that must act while the tool is running hold a QProcess of their own.
ToolRun Tool(const QStringList& args, int timeoutMs = 10000) {
    QProcess p;
    p.start(ToolPath("merlowctl"), args);
    p.waitForFinished(timeoutMs);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Cuts up to and including the first comma, so "12:00,ok,5" gives "ok,5". Monitor and replay stamp
// different times on equal counts, and this leaves the part that must agree. A line without a
// comma comes back whole.
QByteArray AfterTime(const QByteArray& line) { return line.mid(line.indexOf(',') + 1); } // without the time

// A file of `text` in `dir`; its path.
QString WriteIn(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    // An existing file of that name is emptied first. The QFile closes as the function returns, so
    // the text is on disk before a tool is started on it.
    QFile f(dir.filePath(name));
    (void)f.open(QIODevice::WriteOnly);
    f.write(text);
    return f.fileName();
}

} // namespace

TEST(MerlowctlRecording, AReplayedSessionPrintsMonitorsRowsThroughOtherCalibrations) {
    QTemporaryDir dir;
    const QString fwd = dir.filePath("a.fwd"), ref = dir.filePath("b.ref");
    ASSERT_TRUE(WriteCalibrationFile(fwd, WorkedExampleConverted()));
    CalibrationRecord other = WorkedExampleConverted();
    // Changes the copy in place, so that the two calibrations give different watts for the same
    // count. With equal ones, a replay that mixed up the sides would go unnoticed.
    for (int32_t& entry : other.Table)
        entry = entry * 3 + 7; // the reflected side converts otherwise
    ASSERT_TRUE(WriteCalibrationFile(ref, other));
    // Few counts, each seen many times: the monitor meets the recorded ones.
    SimProcess sim({"--fwd", "ramp:100:130:1", "--ref", "ramp:20:35:1"});
    const QString recording = dir.filePath("session.csv");

    // The recording is finished before the monitor opens the same device, so the two runs see
    // different stretches of the ramps. That is why rows are matched by their counts below and not
    // by position.
    const ToolRun recorded = Tool({"record", sim.DevicePath(), recording, "--seconds", "2"});
    ASSERT_EQ(recorded.code, 0) << recorded.err.constData();
    const readings::RecordingContents frames = readings::ReadRecordingFile(recording);
    ASSERT_EQ(frames.Error, "");
    EXPECT_GT(frames.Frames.size(), 60u) << "every frame of two seconds at the line's rate";
    // The number the tool reports must equal the number of frames read back from the file.
    EXPECT_TRUE(recorded.err.contains(QByteArray::number(qsizetype(frames.Frames.size())) + " frames recorded"))
        << recorded.err.constData();

    // Ends by itself after 150 readings, which gives the simulator time to go through many pairs
    // of counts.
    QProcess monitor;
    monitor.start(ToolPath("merlowctl"), {"monitor", sim.DevicePath(), "--csv", "--fwd", fwd, "--ref", ref, "--count", "150"});
    ASSERT_TRUE(monitor.waitForFinished(15000));
    QMap<QByteArray, QByteArray> monitorRows; // "fwd,ref" -> the row after the time
    for (const QByteArray& line : monitor.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cells = line.split(',');
        // The header has "status" in this cell and the empty piece after the last newline has no
        // such cell, so neither gets in; value(1) returns an empty array for a missing cell where
        // [1] would be out of range. A pair seen again overwrites its row, which should be
        // identical.
        if (cells.value(1) == "Vantor data ok")
            monitorRows[cells[2] + ',' + cells[3]] = AfterTime(line);
    }
    ASSERT_GT(monitorRows.size(), 20);

    const ToolRun replay = Tool({"replay", recording, "--fwd", fwd, "--ref", ref, "--csv"});
    ASSERT_EQ(replay.code, 0) << replay.err.constData();
    QList<QByteArray> lines = replay.out.split('\n');
    // Text that ends in a newline splits into a last empty piece. Taking it off leaves the header
    // and one line per frame, as the next check counts.
    ASSERT_EQ(lines.takeLast(), "") << "every line ends";
    ASSERT_EQ(lines.size(), qsizetype(frames.Frames.size()) + 1);
    EXPECT_EQ(lines[0], readings::CsvHeader(false));
    int compared = 0;
    for (size_t i = 0; i < frames.Frames.size(); ++i) {
        const readings::RawFrame& f = frames.Frames[i];
        const QByteArray& line = lines[qsizetype(i) + 1];
        readings::LocalClock clock;
        // The time must be the recorded one, not that of the replay, and the counts must pass
        // through unchanged.
        EXPECT_TRUE(line.startsWith(clock.Text(f.TimeMs) + ",Vantor data ok," + QByteArray::number(f.Fwd) + ',' +
                                    QByteArray::number(f.Ref) + ','))
            << line.constData();
        const auto seen = monitorRows.constFind(QByteArray::number(f.Fwd) + ',' + QByteArray::number(f.Ref));
        // A recorded pair that the monitor did not meet has nothing to be compared with and is
        // passed over. The count of compared rows below keeps the test from succeeding with no
        // match at all.
        if (seen != monitorRows.constEnd()) {
            EXPECT_EQ(AfterTime(line), *seen) << line.constData();
            ++compared;
        }
    }
    EXPECT_GT(compared, 10);

    const ToolRun swapped = Tool({"replay", recording, "--fwd", ref, "--ref", fwd, "--csv"});
    EXPECT_NE(swapped.out, replay.out) << "the calibrations given are the ones used";
}

TEST(MerlowctlRecording, AnInterruptedRecordingIsWholeUpToItsLastFrame) {
    QTemporaryDir dir;
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    const QString recording = dir.filePath("session.csv");
    QProcess record;
    // Without --seconds the recording has no end of its own, so it is still running when the
    // signal arrives.
    record.start(ToolPath("merlowctl"), {"record", sim.DevicePath(), recording});
    ASSERT_TRUE(record.waitForStarted());
    // Stopped once frames reach the file, as a user's Ctrl-C would.
    for (int i = 0; i < 100 && readings::ReadRecordingFile(recording).Frames.size() < 10; ++i)
        QThread::msleep(50);
    // Sends SIGTERM. A process that leaves it unhandled is killed by it and Qt reports CrashExit,
    // so the NormalExit below shows that the tool caught the signal and finished in order.
    record.terminate();
    ASSERT_TRUE(record.waitForFinished(5000));
    EXPECT_EQ(record.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(record.exitCode(), 0) << record.readAllStandardError().constData();
    // No error means that the last row is complete: a row cut in the middle would be reported.
    const readings::RecordingContents frames = readings::ReadRecordingFile(recording);
    EXPECT_EQ(frames.Error, "");
    // Also catches the wait above running out, after 100 rounds of 50 ms, with too few frames in
    // the file.
    EXPECT_GE(frames.Frames.size(), 10u);
    for (const readings::RawFrame& f : frames.Frames)
        EXPECT_EQ(std::pair(f.Fwd, f.Ref), std::pair(100, 20));
}

// A folder removed under a recording takes the rows without a word: the
// recording stops at once, with the reason and a failure.
TEST(MerlowctlRecording, AFolderRemovedWhileRecordingFailsIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    // Placed in a subfolder so that it can be removed while the QTemporaryDir itself stays.
    const QString recording = dir.filePath("gone/session.csv");
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    QProcess record;
    record.start(ToolPath("merlowctl"), {"record", sim.DevicePath(), recording});
    ASSERT_TRUE(record.waitForStarted());
    // The folder may go only after rows have reached the file. Removed earlier, it would test a
    // file that cannot be created, which is a different error.
    ASSERT_TRUE(WaitUntil([&] { return readings::ReadRecordingFile(recording).Frames.size() >= 5; }, 10000));
    // On Unix a deleted file that is still open goes on accepting writes, so no write fails here.
    // The tool has to notice that the path has gone.
    ASSERT_TRUE(QDir(dir.filePath("gone")).removeRecursively());
    ASSERT_TRUE(record.waitForFinished(5000)) << "it ends by itself";
    EXPECT_EQ(record.exitCode(), 1);
    const QByteArray err = record.readAllStandardError();
    EXPECT_TRUE(err.contains("cannot write " + recording.toUtf8() + ": No such file or directory")) << err.constData();
    // The closing summary belongs to recordings that succeeded; printed here, it would claim rows
    // that no longer exist.
    EXPECT_FALSE(err.contains("frames recorded")) << err.constData();
}

// A replay reads as it prints: a file that is not a recording is refused by
// its first bytes whatever its length, in words that print whole, and a
// recording cut short plays to its last whole row with a warning.
TEST(MerlowctlRecording, ReplayStreamsRefusesByTheHeaderAndWarnsOfACutRow) {
    QTemporaryDir dir;
    const QString cal = dir.filePath("c.fwd");
    ASSERT_TRUE(WriteCalibrationFile(cal, WorkedExampleConverted()));
    auto write = [&](const char* name, const QByteArray& text) { return WriteIn(dir, name, text); };
    const QString torn = write("torn.csv", readings::RecordingHeader() + "1765881600123,512,37\n1765881600138,51");
    const ToolRun cut = Tool({"replay", torn, "--fwd", cal, "--ref", cal, "--csv"});
    // A cut last row is the normal trace of an interrupted recording, so it brings a warning and
    // not a failure.
    EXPECT_EQ(cut.code, 0);
    EXPECT_EQ(cut.out.count('\n'), 2) << "the header and the whole row";
    EXPECT_EQ(cut.err, "merlowctl: warning: " + torn.toUtf8() +
                           " line 4: the last row is cut short (\"1765881600138,51\") and was left out\n");

    // The length is given because the text contains null bytes, at which a plain conversion would
    // stop. 15 counts the 14 written characters and the closing null. The literal is in two pieces
    // because the b of "binary" would otherwise be read as another hex digit of \x01.
    const QString junk = write("junk.bin", QByteArray("\0\x01" "binary\0junk\n", 15));
    const ToolRun binary = Tool({"replay", junk, "--fwd", cal, "--ref", cal, "--csv"});
    EXPECT_EQ(binary.code, 1);
    EXPECT_EQ(binary.err, "merlowctl: " + junk.toUtf8() +
                              " line 1: not a merlow raw recording of version 1 nor a reading log (it begins "
                              "\"\\x00\\x01binary\\x00junk\")\n");
    // /dev/zero has neither an end nor a newline. A replay that first read the whole file, or even
    // the whole first line, would not finish.
    const ToolRun zero = Tool({"replay", "/dev/zero", "--fwd", cal, "--ref", cal, "--csv"});
    EXPECT_EQ(zero.code, 1);
    EXPECT_TRUE(zero.err.startsWith("merlowctl: /dev/zero line 1: not a merlow raw recording")) << zero.err.constData();

    // A reading log, as monitor prints it, replays its readings.
    const QString log = write("log.csv", readings::CsvHeader(false) + "\n2025-12-16T12:00:00.123,Vantor data ok,512,37,1,2,3\n"
                                         "2025-12-16T12:00:00.823,Vantor data error,,,,,\n");
    const ToolRun fromLog = Tool({"replay", log, "--fwd", cal, "--ref", cal, "--csv"});
    EXPECT_EQ(fromLog.code, 0) << fromLog.err.constData();
    const QList<QByteArray> lines = fromLog.out.split('\n');
    // Header, one row and the empty piece after the last newline: the row with the data error has
    // no counts and yields nothing.
    ASSERT_EQ(lines.size(), 3) << fromLog.out.constData();
    // The comparison stops after the counts because the log's own 1,2,3 are not carried over;
    // watts and ratio are worked out again from the calibrations given.
    EXPECT_TRUE(lines[1].startsWith("2025-12-16T12:00:00.123,Vantor data ok,512,37,")) << lines[1].constData();
}

TEST(MerlowctlRecording, BadArgumentsPortsFilesAndRecordingsFailWithAMessage) {
    QTemporaryDir dir;
    const QString cal = dir.filePath("c.fwd");
    ASSERT_TRUE(WriteCalibrationFile(cal, WorkedExampleConverted()));
    auto write = [&](const char* name, const QByteArray& text) { return WriteIn(dir, name, text); };
    const QString good = write("good.csv", readings::RecordingHeader() + "1,2,3\n");
    // Same layout as a version 1 recording but another version number, so it has to be refused by
    // its first line.
    const QString v2 = write("v2.csv", "# merlow raw recording v2\ntime_ms,fwd_adc,ref_adc\n");
    const QString bad = write("bad.csv", readings::RecordingHeader() + "1,2,3\n4,five,6\n");
    const QString historyCsv = write("history.csv", "time,valid,fwd_w,ref_w,swr\n"); // no counts
    struct Case {
        QStringList args;
        int code;
        QString message;
    };
    // Status 2 marks a command line that cannot be used, status 1 a port or file that fails.
    // Messages are matched in part.
    const Case cases[] = {
        {{"record", "/dev/no-such-port", dir.filePath("x.csv"), "--seconds", "1"}, 1,
         "Failed to open serial port /dev/no-such-port"},
        {{"record", "/dev/no-such-port"}, 2, "usage: merlowctl record PORT OUT [--seconds N]"},
        {{"record", "/dev/no-such-port", dir.filePath("x.csv"), "--seconds", "0"}, 2, "at least 1"},
        {{"replay", good, "--fwd", cal, "--ref", cal}, 2, "give --csv"},
        {{"replay", "--csv"}, 2, "usage: merlowctl replay IN"},
        {{"replay", dir.filePath("none.csv"), "--fwd", cal, "--ref", cal, "--csv"}, 1, "cannot read " + dir.filePath("none.csv")},
        {{"replay", v2, "--fwd", cal, "--ref", cal, "--csv"}, 1, v2 + " line 1: not a merlow raw recording of version 1"},
        {{"replay", historyCsv, "--fwd", cal, "--ref", cal, "--csv"}, 1, " line 1: not a merlow raw recording"},
        {{"replay", bad, "--fwd", cal, "--ref", cal, "--csv"}, 1, bad + " line 4: not a row of time_ms,fwd_adc,ref_adc"},
        {{"replay", good, "--fwd", dir.filePath("none.fwd"), "--ref", cal, "--csv"}, 1, "cannot read a calibration"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message.toUtf8())) << run.err.constData();
        // Standard output must stay empty on failure, even for bad.csv, where a good row comes
        // before the faulty one.
        EXPECT_TRUE(run.out.isEmpty()) << c.args.join(' ').toStdString() << ": " << run.out.constData();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("x.csv"))) << "no recording without a port";

    SimProcess sim;
    // The port works here and the folder "no" does not exist, so the output file is the one thing
    // that can fail.
    const ToolRun unwritable = Tool({"record", sim.DevicePath(), dir.filePath("no/x.csv"), "--seconds", "1"});
    EXPECT_EQ(unwritable.code, 1);
    EXPECT_TRUE(unwritable.err.contains("cannot create " + dir.filePath("no/x.csv").toUtf8() + ": No such file"))
        << unwritable.err.constData();
}
