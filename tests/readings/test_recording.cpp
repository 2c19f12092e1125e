// Raw recordings: written, read back, refused when they are something else,
// and replayed into the rows and outcomes the live poller gives.
#include "readings/RawRecording.h"
#include "readings/RecordingReplay.h"
#include "tests/support/MemorySerialPort.h"
#include "tests/support/WorkedExample.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::readings;

TEST(RawRecording, WrittenFramesReadBackAsTheyWere) {
    QTemporaryDir dir;
    const QString path = dir.filePath("session.csv");
    const std::vector<RawFrame> frames = {
        {1765881600123, 512, 37}, {1765881600138, 0, 0}, {-5, -2147483647 - 1, 2147483647}, {0, 1023, 1}};
    RecordingWriter writer;
    ASSERT_EQ(writer.Open(path), "");
    writer.Add(frames[0]);
    ASSERT_EQ(writer.Flush(), "") << "rows may reach the file in several flushes";
    for (size_t i = 1; i < frames.size(); ++i)
        writer.Add(frames[i]);
    ASSERT_EQ(writer.Close(), "");
    EXPECT_EQ(writer.Frames(), 4);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "# merlow raw recording v1\ntime_ms,fwd_adc,ref_adc\n1765881600123,512,37\n"
                              "1765881600138,0,0\n-5,-2147483648,2147483647\n0,1023,1\n");
    const RecordingContents back = ReadRecordingFile(path);
    EXPECT_EQ(back.Error, "");
    EXPECT_EQ(back.Frames, frames);

    const RecordingContents crlf =
        ParseRecording("# merlow raw recording v1\r\ntime_ms,fwd_adc,ref_adc\r\n7,1,2\r\n8,3,4");
    EXPECT_EQ(crlf.Error, "") << "CR LF line ends and a last line without one";
    EXPECT_EQ(crlf.Frames, (std::vector<RawFrame>{{7, 1, 2}, {8, 3, 4}}));
}

TEST(RawRecording, AnotherFormatOrABadRowIsRefusedWithItsLine) {
    const QByteArray head = "# merlow raw recording v1\ntime_ms,fwd_adc,ref_adc\n";
    struct Case {
        QByteArray text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 1: the recording ends before its column header"},
        {"# merlow raw recording v2\ntime_ms,fwd_adc,ref_adc\n1,2,3\n", "line 1: not a merlow raw recording of version 1"},
        {"time,status,fwd_adc,ref_adc,fwd_w,ref_w,swr\n", "line 1: not a merlow raw recording"},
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

TEST(RecordingReplay, AFrameGivesWhatThePollerGivesForItsCounts) {
    const CalibrationRecord fwd = WorkedExampleConverted();
    CalibrationRecord ref = WorkedExampleConverted();
    ref.Table[3] = 1200; // the two directions differ
    const std::pair<int32_t, int32_t> counts[] = {{100, 20}, {511, 0}, {0, 0}, {1023, 1023}, {-7, 5000}, {96, 96}};
    for (const auto& [f, r] : counts) {
        MemorySerialPort port;
        const QByteArray frame = "$$F" + QByteArray::number(f) + "R" + QByteArray::number(r) + "\r";
        port.Input = frame + frame + frame; // enough bytes waiting for a read
        link::MeterLink live(port);
        const link::PollOutcome polled = live.Poll(fwd, ref, ',');
        ASSERT_EQ(polled.Result, link::PollResult::FrameRead) << frame.toStdString();

        const link::PollOutcome replayed = ReplayedOutcome({1234, f, r}, fwd, ref, ',', kStatusReplay);
        EXPECT_EQ(replayed.Result, link::PollResult::FrameRead);
        EXPECT_EQ(replayed.Status, "Replay");
        EXPECT_TRUE(replayed.StatusChanged);
        EXPECT_EQ(replayed.PolledAtMs, 1234);
        EXPECT_EQ(replayed.FwdAdc, polled.FwdAdc);
        EXPECT_EQ(replayed.RefAdc, polled.RefAdc);
        EXPECT_EQ(replayed.NoValidData, polled.NoValidData);
        const link::MeterView& a = replayed.View;
        const link::MeterView& b = polled.View;
        EXPECT_EQ(std::tie(a.FwdWatts, a.RefWatts, a.Swr, a.FwdText, a.RefText, a.SwrText, a.FwdAdcText, a.RefAdcText, a.Bars),
                  std::tie(b.FwdWatts, b.RefWatts, b.Swr, b.FwdText, b.RefText, b.SwrText, b.FwdAdcText, b.RefAdcText, b.Bars))
            << f << "/" << r;

        link::PollOutcome asMonitor = polled;
        asMonitor.PolledAtMs = 1765881600123;
        LocalClock clock;
        CsvReplay csv(fwd, ref);
        EXPECT_EQ(csv.Row({1765881600123, f, r}), CsvRow(clock.Text(1765881600123), asMonitor));
    }
}

TEST(RecordingReplay, TheTimeColumnIsTheRecordedTimeAsMonitorPrintsIt) {
    const CalibrationRecord cal = WorkedExampleConverted();
    CsvReplay csv(cal, cal);
    const qint64 times[] = {1765881600123, 1765881600999, 1765881601000, 1765881601001, 1765881659999,
                            1765881600000, 0, -1, -999, -1000, -1001, 253402300799999};
    for (const qint64 t : times) {
        LocalClock clock;
        EXPECT_EQ(csv.Row({t, 100, 20}).split(',').value(0), clock.Text(t)) << t;
    }
}
