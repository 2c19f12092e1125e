#pragma once
// The readings of the last minutes, for the history graph: a ring of fixed
// size, so that an hour at the full reading rate costs no more memory than
// the first minute, and one more reading costs a copy of a few bytes.

#include "readings/Reading.h"

#include <QIODevice>

#include <cstdint>
#include <optional>
#include <vector>

namespace merlow::readings {

struct HistoryPoint {
    qint64 TimeMs = 0; // milliseconds since 1970 (UTC)
    float FwdWatts = 0;
    float RefWatts = 0;
    float Swr = 0;
    bool Valid = false; // false: the poll brought no reading (timeout, bad frame, port lost)
};

// What a poll adds to the history: nothing while the module has not sent a
// whole frame yet, a reading when it has, and a point without values when the
// link failed, so that the graph shows the gap.
std::optional<HistoryPoint> HistoryPointOf(const Reading& reading);

class ReadingHistory {
public:
    static constexpr int kMinMinutes = 1;
    static constexpr int kMaxMinutes = 60;
    // The fast poll's rate, rounded up: a full ring never holds less than
    // the minutes asked for.
    static constexpr int kReadingsPerSecond = (1000 + link::kFastPollMs - 1) / link::kFastPollMs;
    // A clock set back by more than this starts the history afresh; a
    // smaller step is taken as the same moment, to keep the times in order.
    static constexpr qint64 kClockStepBackMs = 1000;

    explicit ReadingHistory(int minutes = 10);

    // Clamped to 1..60. The newest points that fit the new span are kept.
    void SetMinutes(int minutes);
    int Minutes() const { return minutes_; }
    qint64 SpanMs() const { return qint64(minutes_) * 60 * 1000; }
    size_t Capacity() const { return ring_.size(); }

    // Adds a point and lets go of those older than the span before it, or
    // of the oldest when the ring is full.
    void Append(HistoryPoint point);
    void Clear();

    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // Oldest first.
    const HistoryPoint& At(size_t i) const {
        const size_t at = head_ + i;
        return ring_[at < ring_.size() ? at : at - ring_.size()];
    }
    const HistoryPoint& Newest() const { return At(size_ - 1); }
    // The index of the first point at or after `timeMs` (Size() if none).
    size_t FirstAtOrAfter(qint64 timeMs) const;
    // The point nearest in time to `timeMs`, if any.
    std::optional<HistoryPoint> Nearest(qint64 timeMs) const;
    // The reading with values nearest in time to `timeMs`, if one is no
    // farther than `withinMs`.
    std::optional<HistoryPoint> NearestReading(qint64 timeMs, qint64 withinMs) const;
    // Grows with every point added: tells a reader whether anything changed.
    uint64_t Appended() const { return appended_; }

private:
    std::vector<HistoryPoint> ring_;
    size_t head_ = 0; // the oldest point
    size_t size_ = 0;
    int minutes_ = 0;
    uint64_t appended_ = 0;
};

// The history as CSV, oldest first: a header line and one row a point,
//   time,valid,fwd_w,ref_w,swr
// time is local ISO time with milliseconds, as in the monitor's rows; valid
// is 1 for a reading and 0 for a poll that brought none, whose value
// columns stay empty. False when the device refused the bytes.
bool WriteHistoryCsv(QIODevice& out, const ReadingHistory& history);

} // namespace merlow::readings
