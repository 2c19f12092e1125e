// The window's log of readings: monitor's rows, new files at the size limit,
// and every failure to write ending the logging with its reason.
#include "readings/ReadingLog.h"
#include "tests/support/FileSizeCap.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::readings;

namespace {

// Watts are a tenth of the counts, so a row can be foretold from its counts. Any result but
// FrameRead gets the state DataError; a test that needs another state sets Link itself.
Reading ReadingAt(qint64 at, int32_t fwd, int32_t ref, link::PollResult result = link::PollResult::FrameRead) {
    Reading o;
    o.Result = result;
    o.AtMs = at;
    o.FwdAdc = fwd;
    o.RefAdc = ref;
    o.Values.FwdWatts = fwd / 10.0f;
    o.Values.RefWatts = ref / 10.0f;
    o.Values.Swr = 1.5f;
    o.Link = result == link::PollResult::FrameRead ? LinkState::DataOk : LinkState::DataError;
    return o;
}

// A file that cannot be opened gives a text of its own, so that a comparison tells it from an
// empty file.
QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Every row has the header's columns: a poll without a reading leaves the
// counts, watts and SWR empty, and the alarm column stays last.
TEST(ReadingCsv, EveryRowHasTheColumnsOfItsHeader) {
    // CsvRow takes the time as finished text, so the rows expected here do not depend on the time
    // zone of the machine.
    const QByteArray t = "2025-12-16T12:00:00.123";
    Reading ok = ReadingAt(0, 512, 37);
    ok.Values.FwdWatts = 51.25f;
    ok.Values.RefWatts = 0.5f;
    ok.Values.Swr = 1.22f;
    Reading bad = ReadingAt(0, 512, 37, link::PollResult::BadFrame); // its counts are not shown
    Reading timeout = bad;
    timeout.Link = LinkState::Timeout;
    const struct {
        Reading outcome;
        std::optional<bool> alarm;
        QByteArray row;
    } cases[] = {
        {ok, {}, t + ",Vantor data ok,512,37,51.25,0.5,1.22"},
        {ok, true, t + ",Vantor data ok,512,37,51.25,0.5,1.22,1"},
        {bad, {}, t + ",Vantor data error,,,,,"},
        {bad, false, t + ",Vantor data error,,,,,,0"},
        {timeout, true, t + ",Vantor data timeout - ? on receive ?,,,,,,1"},
    };
    // An alarm that is absent leaves its column out, while false writes a 0. Six commas are due
    // without the column and seven with it, in the header as in the row.
    for (const auto& c : cases) {
        const QByteArray row = CsvRow(t, c.outcome, c.alarm);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(row.count(','), CsvHeader(c.alarm.has_value()).count(',')) << row.constData();
    }
}

// Of the four polls three give a row: the one with too few bytes leaves no trace, while the bad
// frame is logged with its empty columns.
TEST(ReadingLog, MonitorsRowsWithTheHeaderAndNothingForTooFewBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.csv");
    const Reading polls[] = {ReadingAt(1765881600000, 100, 20), ReadingAt(1765881600015, 0, 0, link::PollResult::TooFewBytes),
                                       ReadingAt(1765881600030, 0, 0, link::PollResult::BadFrame), ReadingAt(1765881600045, 101, 21)};
    QByteArray expected = CsvHeader(false) + '\n';
    LocalClock clock;
    {
        ReadingLog log(path, 100'000'000, 20);
        ASSERT_TRUE(log.Start());
        for (const Reading& o : polls) {
            log.Add(o);
            if (o.Result != link::PollResult::TooFewBytes)
                expected += CsvRow(clock.Text(o.AtMs), o) + '\n';
        }
        // Waits before Stop is called, so the rows must reach the file while the log is running
        // and not only when it closes.
        EXPECT_TRUE(WaitUntil([&] { return log.FileSize() == expected.size(); }, 5000)) << "written without being stopped";
        EXPECT_EQ(log.FileName(), path);
        EXPECT_TRUE(log.Stop());
    }
    EXPECT_EQ(Contents(path), expected);
}

TEST(ReadingLog, ANewFileAtTheLimitEachWithItsHeaderAndEarlierFilesKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.log.csv");
    // Takes the name the second file would have, so the log has to pass over it and go on with -3
    // and -4.
    QFile earlier(dir.filePath("bench.log-2.csv"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier log\n");
    earlier.close();
    const QByteArray header = CsvHeader(false) + '\n';
    LocalClock clock;
    QByteArray rows;
    // Room for the header and exactly three rows, the added 1 being the line end. Eight rows
    // therefore split into 3, 3 and 2, and a file may fill to the limit itself but not beyond it.
    const qint64 limit = header.size() + 3 * (CsvRow(clock.Text(0), ReadingAt(0, 100, 20)).size() + 1);
    {
        ReadingLog log(path, limit, 10);
        ASSERT_TRUE(log.Start());
        for (int i = 0; i < 8; ++i) {
            const Reading o = ReadingAt(1765881600000 + 15 * i, 100 + 10 * i, 20); // rows of one length
            rows += CsvRow(clock.Text(o.AtMs), o) + '\n';
            log.Add(o);
        }
        EXPECT_TRUE(log.Stop());
        EXPECT_EQ(log.FileName(), dir.filePath("bench.log-4.csv")) << log.FileName().toStdString();
    }
    EXPECT_EQ(Contents(dir.filePath("bench.log-2.csv")), "an earlier log\n");
    QByteArray joined;
    for (const char* name : {"bench.log.csv", "bench.log-3.csv", "bench.log-4.csv"}) {
        // The header is cut from each part before joining, so a row lost, doubled or moved at a
        // change of file shows in the comparison below.
        const QByteArray part = Contents(dir.filePath(name));
        EXPECT_TRUE(part.startsWith(header)) << name;
        EXPECT_LE(part.size(), limit) << name;
        joined += part.mid(header.size());
    }
    EXPECT_EQ(joined, rows) << "every row once, in order";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);

    // Without a suffix the number goes at the end; in bench.log.csv above it went before the last
    // suffix only.
    EXPECT_EQ(ReadingLog::NumberedFile("/a/readings", 2), "/a/readings-2");
}

TEST(ReadingLog, AFailureToWriteStopsTheLogWithItsReason) {
    struct Case {
        const char* what;
        std::function<void(QTemporaryDir&)> fault;
        const char* error;
    };
    // The full disk has an empty fault because its size cap depends on how far the log has
    // written, and is set further down.
    const Case cases[] = {
        {"full disk", [](QTemporaryDir&) {}, "File too large"},
        {"folder removed", [](QTemporaryDir& d) { QDir(d.filePath("logs")).removeRecursively(); },
         "No such file or directory"},
        {"folder renamed", [](QTemporaryDir& d) { QDir(d.path()).rename("logs", "old"); }, "No such file or directory"},
        {"file replaced",
         [](QTemporaryDir& d) {
             // On Unix a removed file can still be written through an open handle, so a write
             // alone need not fail here. The expected reason shows that the log notices when its
             // path leads to another file.
             QFile::remove(d.filePath("logs/bench.csv"));
             QFile f(d.filePath("logs/bench.csv"));
             (void)f.open(QIODevice::WriteOnly);
         },
         "the file was replaced or moved"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir("logs"));
        ReadingLog log(dir.filePath("logs/bench.csv"), 100'000'000, 10);
        ASSERT_TRUE(log.Start());
        log.Add(ReadingAt(1765881600000, 100, 20));
        // Passing the header and its line end means the first row is on disk, so the fault strikes
        // a log that was already writing.
        ASSERT_TRUE(WaitUntil([&] { return log.FileSize() > CsvHeader(false).size() + 1; }, 5000)) << c.what;
        c.fault(dir);
        {
            // The cap leaves ten bytes, less than a row. It is lifted at the end of this block, so
            // the unchanged size checked below comes from the log having ended, not from the cap.
            std::optional<ScopedFileSizeCap> cap;
            if (c.what == std::string("full disk"))
                cap.emplace(log.FileSize() + 10);
            for (int i = 1; i < 5; ++i)
                log.Add(ReadingAt(1765881600000 + 15 * i, 100, 20));
            EXPECT_TRUE(WaitUntil([&] { return !log.Error().isEmpty(); }, 5000)) << c.what;
        }
        EXPECT_TRUE(log.Error().contains(c.error)) << c.what << ": " << log.Error().toStdString();
        EXPECT_TRUE(log.Error().contains("bench.csv")) << "names the file";
        const qint64 size = log.FileSize();
        log.Add(ReadingAt(1765881601000, 100, 20));
        EXPECT_EQ(log.Stop(), Failure(log.Error())) << c.what;
        EXPECT_EQ(log.FileSize(), size) << c.what << ": nothing written after the failure";
    }

    QTemporaryDir dir;
    // The folder does not exist, so Start itself fails. Adding a reading afterwards must be
    // harmless, and Stop still returns the failure.
    ReadingLog nowhere(dir.filePath("gone/bench.csv"), 100'000'000);
    const Result<> started = nowhere.Start();
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().startsWith("cannot create " + dir.filePath("gone/bench.csv") + ": No such file"));
    nowhere.Add(ReadingAt(1, 1, 1));
    EXPECT_EQ(nowhere.Stop(), Failure(nowhere.Error()));
}
