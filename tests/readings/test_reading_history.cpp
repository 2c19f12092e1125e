// The readings of the last minutes: a ring of fixed size, bounded by count
// and by time, its CSV, and the lines thinned for the graph.
#include "readings/HistoryTraces.h"
#include "readings/ReadingCsv.h"
#include "readings/ReadingHistory.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::readings;

namespace {

constexpr qint64 kStart = 1'700'000'000'000; // a moment in 2023

HistoryPoint ReadingAt(qint64 timeMs, float fwd, float ref = 0, float swr = 1) {
    return {timeMs, fwd, ref, swr, true};
}

HistoryPoint NoReading(qint64 timeMs) {
    HistoryPoint p;
    p.TimeMs = timeMs;
    return p;
}

// Appends `count` readings `stepMs` apart, the n-th with forward watts n.
void Fill(ReadingHistory& h, int count, qint64 stepMs, qint64 start = kStart) {
    for (int n = 0; n < count; ++n)
        h.Append(ReadingAt(start + n * stepMs, float(n)));
}

} // namespace

TEST(ReadingHistory, ARingFullToTheBrimDropsTheOldestAndKeepsTheOrder) {
    ReadingHistory h(1);
    const int capacity = int(h.Capacity());
    // 1 ms apart: all within the minute, so only the count bounds them.
    Fill(h, capacity + 1234, 1);
    ASSERT_EQ(h.Size(), h.Capacity());
    EXPECT_EQ(h.At(0).FwdWatts, 1234.0f);
    EXPECT_EQ(h.Newest().FwdWatts, float(capacity + 1233));
    for (size_t i = 1; i < h.Size(); ++i)
        ASSERT_EQ(h.At(i).TimeMs, h.At(i - 1).TimeMs + 1) << i;
}

TEST(ReadingHistory, HoldsTheWholeSpanAtTheFastPollAndNeverGrows) {
    for (const int minutes : {1, 10, 60}) {
        ReadingHistory h(minutes);
        const size_t capacity = h.Capacity();
        EXPECT_GE(capacity, size_t(minutes) * 60 * 1000 / link::kFastPollMs) << minutes;
        // An hour and a bit at the full rate: the oldest minutes go by time,
        // not by count, and the ring keeps its size.
        Fill(h, 65 * 60 * 1000 / link::kFastPollMs, link::kFastPollMs);
        EXPECT_EQ(h.Capacity(), capacity) << minutes;
        EXPECT_EQ(h.Newest().TimeMs - h.At(0).TimeMs, h.SpanMs()) << minutes;
    }
}

TEST(ReadingHistory, LetsGoOfReadingsOlderThanTheSpan) {
    ReadingHistory h(1);
    Fill(h, 100, 1000); // 0 .. 99 s: the first 39 s have gone already
    EXPECT_EQ(h.At(0).TimeMs, kStart + 39'000);
    h.Append(ReadingAt(kStart + 100'000, 7));
    EXPECT_EQ(h.At(0).TimeMs, kStart + 40'000);
    EXPECT_EQ(h.Newest().FwdWatts, 7.0f);
    EXPECT_EQ(h.Size(), 61u); // 40 s .. 99 s, and the new one

    // A shorter span keeps the newest of what it held; a longer one all of it.
    ReadingHistory longer(10);
    Fill(longer, 5 * 60, 1000); // five minutes, one a second
    longer.SetMinutes(2);
    EXPECT_EQ(longer.Minutes(), 2);
    EXPECT_EQ(longer.Size(), 121u);
    EXPECT_EQ(longer.Newest().FwdWatts, 299.0f);
    longer.SetMinutes(60);
    EXPECT_EQ(longer.Size(), 121u);
    EXPECT_EQ(longer.At(0).FwdWatts, 179.0f);

    // Out of range: the nearest length allowed.
    longer.SetMinutes(0);
    EXPECT_EQ(longer.Minutes(), 1);
    longer.SetMinutes(61);
    EXPECT_EQ(longer.Minutes(), 60);
}

TEST(ReadingHistory, AClockSetBackKeepsTheTimesInOrder) {
    ReadingHistory h(1);
    Fill(h, 10, 100);
    const uint64_t before = h.Appended();
    h.Append(ReadingAt(kStart + 500, 42)); // 400 ms back: taken as the same moment
    EXPECT_EQ(h.Size(), 11u);
    EXPECT_EQ(h.Newest().TimeMs, kStart + 900);
    EXPECT_GT(h.Appended(), before);
    h.Append(ReadingAt(kStart - 60'000, 43)); // a minute back: a fresh start
    ASSERT_EQ(h.Size(), 1u);
    EXPECT_EQ(h.Newest().FwdWatts, 43.0f);
}

TEST(ReadingHistory, FindsTheReadingNearestToATime) {
    ReadingHistory h(1);
    EXPECT_FALSE(h.Nearest(kStart));
    Fill(h, 5, 100); // at 0, 100 .. 400 ms
    struct Case {
        qint64 at;
        float fwd;
    };
    for (const Case c : {Case{-50, 0}, Case{49, 0}, Case{51, 1}, Case{300, 3}, Case{9999, 4}})
        EXPECT_EQ(h.Nearest(kStart + c.at)->FwdWatts, c.fwd) << c.at;

    // A poll without a reading is nearest, but a reading close by is named.
    h.Append(NoReading(kStart + 450));
    EXPECT_FALSE(h.Nearest(kStart + 440)->Valid);
    EXPECT_EQ(h.NearestReading(kStart + 440, 50)->FwdWatts, 4.0f);
    EXPECT_FALSE(h.NearestReading(kStart + 460, 50));
    EXPECT_EQ(h.NearestReading(kStart + 140, 50)->FwdWatts, 1.0f);
    EXPECT_EQ(h.NearestReading(kStart + 160, 50)->FwdWatts, 2.0f);
}

TEST(ReadingHistory, APollAddsAReadingAGapOrNothing) {
    struct Case {
        link::PollResult result;
        bool added;
        bool valid;
    };
    const Case cases[] = {
        {link::PollResult::FrameRead, true, true},   {link::PollResult::TooFewBytes, false, false},
        {link::PollResult::BadFrame, true, false},   {link::PollResult::LinkTimeout, true, false},
        {link::PollResult::PortLost, true, false},
    };
    for (const Case& c : cases) {
        Reading outcome;
        outcome.Result = c.result;
        outcome.AtMs = kStart;
        outcome.Values.FwdWatts = 100;
        outcome.Values.RefWatts = 4;
        outcome.Values.Swr = 1.5f;
        const std::optional<HistoryPoint> p = HistoryPointOf(outcome);
        ASSERT_EQ(p.has_value(), c.added) << int(c.result);
        if (!p)
            continue;
        EXPECT_EQ(p->Valid, c.valid) << int(c.result);
        EXPECT_EQ(p->TimeMs, kStart);
        EXPECT_EQ(p->FwdWatts, c.valid ? 100.0f : 0.0f) << int(c.result);
    }
}

TEST(ReadingHistory, CsvHasAHeaderAndARowAPoint) {
    ReadingHistory h(1);
    h.Append(ReadingAt(kStart, 100.5f, 4, 1.5f));
    h.Append(NoReading(kStart + 15));
    h.Append(ReadingAt(kStart + 1030, 0.125f, 0, 0));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteHistoryCsv(out, h));
    LocalClock clock;
    const QByteArray expected = "time,valid,fwd_w,ref_w,swr\n" + clock.Text(kStart) + ",1,100.5,4,1.5\n" +
                                clock.Text(kStart + 15) + ",0,,,\n" + clock.Text(kStart + 1030) +
                                ",1,0.125,0,0\n";
    EXPECT_EQ(out.data(), expected);

    // Many rows go out in pieces; a device that takes none is a failure.
    ReadingHistory full(60);
    Fill(full, 100'000, 15);
    QBuffer big;
    big.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteHistoryCsv(big, full));
    EXPECT_EQ(big.data().count('\n'), 100'001);
    EXPECT_TRUE(big.data().endsWith(",1,99999,0,1\n"));
    QBuffer closed;
    EXPECT_FALSE(WriteHistoryCsv(closed, h));
}

TEST(HistoryTraces, ThinToTwoPointsAColumnAndKeepASpike) {
    ReadingHistory h(10);
    // Ten minutes at the fast poll, forward 10 W with one reading of 500 W,
    // reflected 1 W with one of 0 W, and a stretch without readings.
    const int count = 10 * 60 * 1000 / link::kFastPollMs;
    for (int n = 0; n < count; ++n) {
        const qint64 t = kStart + n * link::kFastPollMs;
        if (n >= 1000 && n < 1100)
            h.Append(NoReading(t));
        else
            h.Append(ReadingAt(t, n == 20000 ? 500 : 10, n == 30000 ? 0 : 1, 2));
    }
    const qint64 to = h.Newest().TimeMs;
    const qint64 from = to - h.SpanMs();
    const int columns = 800;
    const HistoryTraces t = TraceHistory(h, from, to, columns);
    for (const QList<QPointF>* line : {&t.Fwd, &t.Ref, &t.Swr}) {
        EXPECT_LE(line->size(), 2 * columns + 2);
        EXPECT_GE(line->size(), columns / 2);
        for (qsizetype i = 1; i < line->size(); ++i)
            ASSERT_LE(line->at(i - 1).x(), line->at(i).x()) << i;
    }
    auto has = [](const QList<QPointF>& line, qint64 x, double y) {
        return line.contains(QPointF(double(x), y));
    };
    EXPECT_TRUE(has(t.Fwd, kStart + 20000 * link::kFastPollMs, 500));
    EXPECT_TRUE(has(t.Ref, kStart + 30000 * link::kFastPollMs, 0));
    EXPECT_EQ(t.MaxWatts, 500);
    EXPECT_EQ(t.MaxSwr, 2);
    for (const QPointF& p : t.Fwd) // no point from the stretch without readings
        ASSERT_FALSE(p.x() >= double(kStart + 1000 * link::kFastPollMs) &&
                     p.x() < double(kStart + 1100 * link::kFastPollMs));
}

TEST(HistoryTraces, RunToTheEdgesOfAZoomedRange) {
    ReadingHistory h(1);
    Fill(h, 60, 1000); // one a second
    // From 10.5 s to 20.5 s: the readings of 11 .. 20 s, and of 10 s and 21 s
    // beyond the edges.
    const HistoryTraces t = TraceHistory(h, kStart + 10'500, kStart + 20'500, 1000);
    ASSERT_EQ(t.Fwd.size(), 12);
    EXPECT_EQ(t.Fwd.front(), QPointF(double(kStart + 10'000), 10));
    EXPECT_EQ(t.Fwd.back(), QPointF(double(kStart + 21'000), 21));
    // No forward power, no SWR.
    ReadingHistory idle(1);
    idle.Append(ReadingAt(kStart, 0, 0, 0));
    EXPECT_TRUE(TraceHistory(idle, kStart - 1000, kStart, 100).Swr.isEmpty());
    EXPECT_TRUE(TraceHistory(ReadingHistory(1), kStart - 1000, kStart, 100).Fwd.isEmpty());
}

// Where no reading came the lines break: an upload's stretch without polls,
// or polls that brought none, once wide enough to see; a poll or two
// without a reading among many is no gap at ten minutes on the screen.
TEST(HistoryTraces, BreakWhereNoReadingCame) {
    const qint64 fast = link::kFastPollMs, slow = link::kSlowPollMs;
    struct Case {
        const char* what;
        std::vector<HistoryPoint> points; // after a reading at kStart
        qint64 spanMs;
        std::vector<std::pair<qint64, qint64>> gaps; // from kStart
    };
    const Case cases[] = {
        {"readings at the fast pace", {ReadingAt(kStart + fast, 10), ReadingAt(kStart + 2 * fast, 10)}, 600'000, {}},
        {"an upload: 18 s without a poll", {ReadingAt(kStart + 18'000, 10), ReadingAt(kStart + 18'015, 10)}, 600'000,
         {{0, 18'000}}},
        {"a slow poll after a bad frame, seen at ten minutes",
         {NoReading(kStart + fast), ReadingAt(kStart + fast + slow, 10)}, 600'000, {}},
        {"the same zoomed in to ten seconds", {NoReading(kStart + fast), ReadingAt(kStart + fast + slow, 10)}, 10'000,
         {{0, fast + slow}}},
        {"a silent module for five seconds",
         {NoReading(kStart + 700), NoReading(kStart + 1400), NoReading(kStart + 4200), ReadingAt(kStart + 5000, 10)},
         600'000, {{0, 5000}}},
        {"a slow pace without a missed reading, zoomed in",
         {ReadingAt(kStart + 1000, 10), ReadingAt(kStart + 2000, 10)}, 10'000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadingHistory h(10);
        h.Append(ReadingAt(kStart, 10));
        for (const HistoryPoint& p : c.points)
            h.Append(p);
        const HistoryTraces t = TraceHistory(h, h.Newest().TimeMs - c.spanMs, h.Newest().TimeMs, 700);
        std::vector<std::pair<qint64, qint64>> gaps;
        for (const auto& [from, to] : t.Gaps)
            gaps.emplace_back(qint64(from) - kStart, qint64(to) - kStart);
        EXPECT_EQ(gaps, c.gaps);
    }
}
