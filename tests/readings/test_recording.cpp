// Raw recordings: written, read back, refused when they are something else,
// and replayed into the rows and outcomes the live poller gives.
#include "readings/RawRecording.h"
#include "readings/ReadingSource.h"
#include "readings/RecordingReplay.h"
#include "tests/support/MemorySerialPort.h"
#include "tests/support/WorkedExample.h"

#include "tests/support/FileSizeCap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::readings;

// The frames take in a time before 1970, both ends of the 32-bit range and a time that runs
// backwards: the recording keeps what it was given, without sorting or clamping.
TEST(RawRecording, WrittenFramesReadBackAsTheyWere) {
    QTemporaryDir dir;
    const QString path = dir.filePath("session.csv");
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // before the minus sign is applied.
    const std::vector<RawFrame> frames = {
        {1765881600123, 512, 37}, {1765881600138, 0, 0}, {-5, -2147483647 - 1, 2147483647}, {0, 1023, 1}};
    RecordingWriter writer;
    ASSERT_TRUE(writer.Open(path));
    writer.Add(frames[0]);
    ASSERT_TRUE(writer.Flush()) << "rows may reach the file in several flushes";
    for (size_t i = 1; i < frames.size(); ++i)
        writer.Add(frames[i]);
    ASSERT_TRUE(writer.Close());
    // The count covers both flushes and can still be read after Close.
    EXPECT_EQ(writer.Frames(), 4);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the bytes themselves. Reading back alone would not show a change of format made in
    // the writer and the reader alike.
    EXPECT_EQ(file.readAll(), "# merlow raw recording v1\ntime_ms,fwd_adc,ref_adc\n1765881600123,512,37\n"
                              "1765881600138,0,0\n-5,-2147483648,2147483647\n0,1023,1\n");
    const RecordingContents back = ReadRecordingFile(path);
    EXPECT_EQ(back.Error, "");
    EXPECT_EQ(back.Frames, frames);

    const RecordingContents crlf =
        ParseRecording("# merlow raw recording v1\r\ntime_ms,fwd_adc,ref_adc\r\n7,1,2\r\n8,3,4\r\n");
    EXPECT_EQ(crlf.Error, "") << "CR LF line ends";
    EXPECT_EQ(crlf.Warning, "");
    EXPECT_EQ(crlf.Frames, (std::vector<RawFrame>{{7, 1, 2}, {8, 3, 4}}));
}

// A full disk or a hard stop leaves part of a last row: every whole row
// plays, the part is left out with a warning that names its line.
TEST(RawRecording, ALastRowCutShortIsLeftOutWithAWarning) {
    const QByteArray head = "# merlow raw recording v1\ntime_ms,fwd_adc,ref_adc\n";
    const std::vector<RawFrame> two = {{1, 2, 3}, {4, 5, 6}};
    // Only the line end makes a row whole: "7,8,9" has its three fields, but the 9 may be the
    // first digit of a longer number. The length 15 is given for the row with NUL bytes, two rows
    // of 6 bytes and 3 more, because a plain C string would stop at the first NUL.
    const struct {
        QByteArray text;
        std::vector<RawFrame> frames;
        const char* warning;
    } cases[] = {
        {head + "1,2,3\n4,5,6\n", two, ""},
        {head + "1,2,3\n4,5,6\n7,8", two, "line 5: the last row is cut short (\"7,8\") and was left out"},
        {head + "1,2,3\n4,5,6\n7,8,9", two, "line 5: the last row is cut short (\"7,8,9\") and was left out"},
        {head + QByteArray("1,2,3\n4,5,6\n7\0\0", 15), two, "line 5: the last row is cut short (\"7\\x00\\x00\") and was left out"},
        {head, {}, ""},
        {head + "1", {}, "line 3: the last row is cut short"},
        {"# merlow raw recording v1\ntime_ms,fwd_adc,ref_adc", {}, ""}, // the header is whole without its line end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const RecordingContents read = ParseRecording(c.text);
        EXPECT_EQ(read.Error, "");
        EXPECT_EQ(read.Frames, c.frames);
        // Compares only as much of the warning as the case spells out. An empty expectation would
        // match any warning that way, so the next line checks that there is none.
        EXPECT_EQ(read.Warning.left(int(strlen(c.warning))), c.warning);
        EXPECT_EQ(read.Warning.isEmpty(), !*c.warning);
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("torn.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head + "1,2,3\n4,5,6\n7,8");
    file.close();
    // Read from a file, the same warning is led by the file's name.
    const RecordingContents read = ReadRecordingFile(file.fileName());
    EXPECT_EQ(read.Frames, two);
    EXPECT_EQ(read.Warning, file.fileName() + " line 5: the last row is cut short (\"7,8\") and was left out");
}

// The writer hands whole rows to the disk: where the disk fills part way
// through them, none of them stays.
TEST(RawRecording, AFullDiskLeavesOnlyWholeRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath("session.csv");
    RecordingWriter writer;
    ASSERT_TRUE(writer.Open(path));
    Result<> flushed;
    {
        // The cap is 4103 bytes, of which the header takes 50 and leaves 4053. Ten rows of 21
        // bytes make a flush of 210, so 19 flushes fit and the file ends at 4040; the twentieth
        // would reach 4250. Three of its rows would still have fitted, but 190 frames are expected
        // and not 193, because a flush that fails is taken back whole.
        ScopedFileSizeCap cap(4096 + 7);
        // Stops at the first flush that fails; the upper bound only keeps the loop from running on
        // if the cap never takes effect.
        for (qint64 t = 0; flushed && t < 100000; ++t) {
            writer.Add({1765881600000 + t, 512, 37});
            if (t % 10 == 9)
                flushed = writer.Flush();
        }
    }
    ASSERT_FALSE(flushed);
    EXPECT_TRUE(flushed.error().contains("File too large")) << flushed.error().toStdString();
    // The cap is gone by now, and closing succeeds although the last flush failed. The 190 frames
    // counted below show that the rows of that flush are not written late.
    EXPECT_TRUE(writer.Close());
    const RecordingContents read = ReadRecordingFile(path);
    EXPECT_EQ(read.Error, "");
    EXPECT_EQ(read.Warning, "");
    EXPECT_EQ(read.Frames.size(), 190u) << "as many whole flushes as the room takes";
    EXPECT_EQ((QFileInfo(path).size() - RecordingHeader().size()) % 21, 0) << "whole rows of 21 bytes";
}

TEST(RawRecording, AWriterWhoseFolderWentAwayFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const QString path = dir.filePath("sub/session.csv");
    RecordingWriter writer;
    ASSERT_TRUE(writer.Open(path));
    writer.Add({1, 2, 3});
    // This flush succeeds, so the failure of the next one comes from the folder's removal. On Unix
    // an open handle would go on taking writes after that, so the writer must find out that its
    // path is gone.
    ASSERT_TRUE(writer.Flush());
    ASSERT_TRUE(QDir(dir.filePath("sub")).removeRecursively());
    writer.Add({4, 5, 6});
    EXPECT_EQ(writer.Flush(), Failure("cannot write " + path + ": No such file or directory"));
    EXPECT_EQ(writer.Close(), Failure("cannot write " + path + ": No such file or directory")) << "said again at the end";
}

// The window's log and monitor's rows carry the time and the counts: rows
// of a reading replay as frames, polls that brought none are passed over.
TEST(RawRecording, AReadingLogReplaysItsReadings) {
    // A log holds local time as text, so the reader has to turn it back into milliseconds. The
    // same kind of clock writes the rows here, which keeps the test independent of the time zone.
    LocalClock clock;
    const qint64 t0 = 1765881600123;
    auto row = [&](qint64 t, const QString& status, int32_t fwd, int32_t ref, std::optional<bool> alarm = {}) {
        Reading o;
        o.Link = status == link::kStatusDataOk ? LinkState::DataOk : LinkState::Timeout;
        o.FwdAdc = fwd;
        o.RefAdc = ref;
        o.Values.FwdWatts = 1.5f;
        o.Values.RefWatts = 0.25f;
        o.Values.Swr = 2.0f;
        return CsvRow(clock.Text(t), o, alarm) + '\n';
    };
    const QByteArray log = CsvHeader(false) + '\n' + row(t0, link::kStatusDataOk, 512, 37) +
                           row(t0 + 15, link::kStatusTimeout, 0, 0) + row(t0 + 999, link::kStatusDataOk, -7, 1023) +
                           row(t0 + 1001, link::kStatusPortLost, 0, 0) + row(t0 + 86'400'000, link::kStatusDataOk, 1, 2);
    const RecordingContents read = ParseRecording(log);
    EXPECT_EQ(read.Error, "");
    // The frames carry the times of their own rows, to the millisecond and across a change of
    // date; the two polls between them leave nothing behind. A count of -7 is kept as it was
    // logged.
    EXPECT_EQ(read.Frames, (std::vector<RawFrame>{{t0, 512, 37}, {t0 + 999, -7, 1023}, {t0 + 86'400'000, 1, 2}}));

    const QByteArray alarmLog = CsvHeader(true) + '\n' + row(t0, link::kStatusDataOk, 5, 6, true) +
                                row(t0 + 20, link::kStatusDataError, 0, 0, false);
    EXPECT_EQ(ParseRecording(alarmLog).Frames, (std::vector<RawFrame>{{t0, 5, 6}}));

    const QByteArray ok = row(t0, link::kStatusDataOk, 5, 6);
    // The header decides how many columns a row must have, so a row with an alarm under a header
    // without one is refused, and the other way round. The rest have a thirteenth month, a time
    // with two decimals instead of three, and a data row whose forward count is empty.
    const struct {
        QByteArray text;
        const char* error;
    } bad[] = {
        {CsvHeader(false) + '\n' + row(t0, link::kStatusDataOk, 5, 6, true), "line 2: not a row of time,status"},
        {CsvHeader(true) + '\n' + ok, "line 2: not a row of time,status,fwd_adc,ref_adc,fwd_w,ref_w,swr,alarm"},
        {CsvHeader(false) + '\n' + ok + "2025-13-01T00:00:00.000,Vantor data ok,1,2,3,4,5\n", "line 3: not a row"},
        {CsvHeader(false) + '\n' + ok + "2025-12-01T00:00:00.12,Vantor data ok,1,2,3,4,5\n", "line 3: not a row"},
        {CsvHeader(false) + '\n' + "2025-12-01T00:00:00.123,Vantor data ok,,2,3,4,5\n", "line 2: not a row"},
    };
    for (const auto& c : bad) {
        const RecordingContents r = ParseRecording(c.text);
        EXPECT_TRUE(r.Error.startsWith(c.error)) << c.text.toStdString() << " -> " << r.Error.toStdString();
    }
}

// Read as a stream: what is not a recording is refused by its first bytes,
// however long; a line longer than any row is refused where it starts.
TEST(RawRecording, EndlessOrBinaryInputIsRefusedByItsFirstBytes) {
    // This device never ends, so the test returns only if the reader decides from a bounded number
    // of bytes. The message quotes the first 40 of them and marks the rest with dots.
    const RecordingContents zero = ReadRecordingFile("/dev/zero");
    EXPECT_EQ(zero.Error, "/dev/zero line 1: not a merlow raw recording of version 1 nor a reading log (it begins "
                          "\"" + QString("\\x00").repeated(40) + "...\")");
    // The literal is split after \x7f because the E that follows is a hexadecimal digit and would
    // be read as part of the escape. The length is given because of the NUL bytes inside. With 20
    // bytes before its line end the line is quoted in full, without dots.
    QByteArray junk("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\n", 21);
    const RecordingContents elf = ParseRecording(junk);
    EXPECT_EQ(elf.Error, "line 1: not a merlow raw recording of version 1 nor a reading log (it begins "
                         "\"\\x7fELF\\x02\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x03\\x00>\\x00\")");
    const QByteArray head = "# merlow raw recording v1\ntime_ms,fwd_adc,ref_adc\n1,2,3\n";
    // This line has no line end either, but it is not treated as a last row cut short: past the
    // length of any row it becomes an error instead of a warning.
    EXPECT_EQ(ParseRecording(head + QByteArray(100000, '7')).Error, "line 4: a line longer than any row");
}

TEST(RawRecording, AnotherFormatOrABadRowIsRefusedWithItsLine) {
    const QByteArray head = "# merlow raw recording v1\ntime_ms,fwd_adc,ref_adc\n";
    struct Case {
        QByteArray text;
        const char* error;
    };
    // 2147483648 is one more than a 32-bit count can hold and must be refused, not wrapped round.
    // Spaces and blank lines are not skipped, and swapped columns are caught by the header, since
    // their rows would look just like good ones.
    const Case cases[] = {
        {"", "line 1: the recording ends before its column header"},
        {"# merlow raw recording v2\ntime_ms,fwd_adc,ref_adc\n1,2,3\n", "line 1: not a merlow raw recording of version 1"},
        {"time,status,fwd_adc,ref_adc,fwd_w,ref_w\n", "line 1: not a merlow raw recording"},
        {"# merlow raw recording v1\n", "line 2: the recording ends before its column header"},
        {"# merlow raw recording v1\ntime_ms,ref_adc,fwd_adc\n", "line 2: the columns are not"},
        {head + "1,2,3\n1,2\n", "line 4: not a row"},
        {head + "1,2,3,4\n", "line 3: not a row"},
        {head + "1,2,x\n", "line 3: not a row"},
        {head + "1, 2,3\n", "line 3: not a row"},
        {head + "1,2,2147483648\n", "line 3: not a row"},
        {head + "1,2,3\n\n4,5,6\n", "line 4: not a row"},
        {head + "1,2,3\n$$F512R37\n", "line 4: not a row"},
    };
    for (const Case& c : cases) {
        const RecordingContents read = ParseRecording(c.text);
        EXPECT_TRUE(read.Error.startsWith(c.error)) << c.text.toStdString() << " -> " << read.Error.toStdString();
    }
    QTemporaryDir dir;
    QFile file(dir.filePath("bad.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head + "1,2\n");
    file.close();
    EXPECT_EQ(ReadRecordingFile(file.fileName()).Error, file.fileName() + " line 3: not a row of time_ms,fwd_adc,ref_adc");
    EXPECT_TRUE(ReadRecordingFile(dir.filePath("none.csv")).Error.startsWith("cannot read " + dir.filePath("none.csv")));
}

// A replayed frame is the reading a poll of the same counts makes, under
// the status "Replay"; its CSV row is the one monitor prints.
TEST(RecordingReplay, AFrameGivesWhatThePollerGivesForItsCounts) {
    const CalibrationRecord fwd = WorkedExampleConverted();
    CalibrationRecord ref = WorkedExampleConverted();
    // Entry 3 belongs to 96 counts at 32 counts a step, which is why the pair 96 and 96 is among
    // the counts: there the two tables give different watts, and a replay that mixed them up would
    // fail.
    ref.Table[3] = 1200; // the two directions differ
    const std::pair<int32_t, int32_t> counts[] = {{100, 20}, {511, 0}, {0, 0}, {1023, 1023}, {-7, 5000}, {96, 96}};
    for (const auto& [f, r] : counts) {
        MemorySerialPort port;
        // For the first pair this is "$$F100R20" and a carriage return. The live side goes through
        // the real parsing of a poll, so both ways are compared from the counts on.
        const QByteArray frame = "$$F" + QByteArray::number(f) + "R" + QByteArray::number(r) + "\r";
        port.Input = frame + frame + frame; // enough bytes waiting for a read
        link::MeterLink live(port);
        ReadingSource source;
        source.SetCalibrations(fwd, ref);
        source.TakeLive(live.Poll());
        // Taken before the replay begins, from the same source and so with the same calibrations
        // as the replayed reading below.
        const Reading polled = source.LastLive();
        ASSERT_EQ(polled.Result, link::PollResult::FrameRead) << frame.toStdString();

        Reading replayed;
        QObject::connect(&source, &ReadingSource::Shown, [&](const Reading& shown) { replayed = shown; });
        source.BeginReplay();
        source.TakeReplayed({1234, f, r});
        EXPECT_EQ(replayed.Result, link::PollResult::FrameRead);
        EXPECT_EQ(LinkStatusText(replayed.Link), "Replay");
        EXPECT_TRUE(replayed.LinkChanged);
        EXPECT_TRUE(replayed.Replayed);
        EXPECT_EQ(replayed.AtMs, 1234);
        EXPECT_EQ(replayed.FwdAdc, polled.FwdAdc);
        EXPECT_EQ(replayed.RefAdc, polled.RefAdc);
        EXPECT_EQ(replayed.Blank, polled.Blank);
        const link::MeterView a = MeterViewOf(replayed, ',');
        const link::MeterView b = MeterViewOf(polled, ',');
        // Compares the whole view, numbers, texts and bars, so a replay cannot differ on the
        // display in a part that the checks above leave out. Both views use a comma as separator.
        EXPECT_EQ(std::tie(a.FwdWatts, a.RefWatts, a.Swr, a.FwdText, a.RefText, a.SwrText, a.FwdAdcText, a.RefAdcText, a.Bars),
                  std::tie(b.FwdWatts, b.RefWatts, b.Swr, b.FwdText, b.RefText, b.SwrText, b.FwdAdcText, b.RefAdcText, b.Bars))
            << f << "/" << r;

        // A copy of the live reading with the recorded time put in, since the row to be matched
        // starts with the time of the frame and not that of the poll.
        Reading asMonitor = polled;
        asMonitor.AtMs = 1765881600123;
        LocalClock clock;
        CsvReplay csv(fwd, ref);
        EXPECT_EQ(csv.Row({1765881600123, f, r}), CsvRow(clock.Text(1765881600123), asMonitor));
    }
}

TEST(RecordingReplay, TheTimeColumnIsTheRecordedTimeAsMonitorPrintsIt) {
    const CalibrationRecord cal = WorkedExampleConverted();
    // One replay goes through all the times while the clock is made anew for each, so anything
    // carried over from an earlier time would show as a difference.
    CsvReplay csv(cal, cal);
    // The times stand on both sides of a full second and just before a full minute, and some lie
    // before 1970. There -1 belongs to the second before zero, at .999, while a division that cuts
    // towards zero would put it in second 0. The last value is the final millisecond of the year
    // 9999 in UTC.
    const qint64 times[] = {1765881600123, 1765881600999, 1765881601000, 1765881601001, 1765881659999,
                            1765881600000, 0, -1, -999, -1000, -1001, 253402300799999};
    for (const qint64 t : times) {
        LocalClock clock;
        EXPECT_EQ(csv.Row({t, 100, 20}).split(',').value(0), clock.Text(t)) << t;
    }
}
