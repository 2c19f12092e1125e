/*
 * Keeps timed points in a ring, finds them by time and writes them out as CSV. HistoryPointOf
 * turns a reading into a point, and Append puts it at the end and drops what is too old. Append
 * keeps the times ascending, equal ones allowed; the binary search in FirstAtOrAfter depends on
 * that order, and both lookups and SetMinutes rest on it. Nothing here locks.
 */
#include "readings/ReadingHistory.h"

#include "readings/ReadingCsv.h"

#include <algorithm>
#include <cstdlib>

namespace merlow::readings {

std::optional<HistoryPoint> HistoryPointOf(const Reading& reading) {
    if (reading.Result == link::PollResult::TooFewBytes)
        return std::nullopt;
    HistoryPoint p;
    p.TimeMs = reading.AtMs;
    p.Valid = reading.FrameRead();
    if (p.Valid) {
        p.FwdWatts = reading.Values.FwdWatts;
        p.RefWatts = reading.Values.RefWatts;
        p.Swr = reading.Values.Swr;
    }
    return p;
}

ReadingHistory::ReadingHistory(int minutes) {
    SetMinutes(minutes);
}

void ReadingHistory::SetMinutes(int minutes) {
    minutes = std::clamp(minutes, kMinMinutes, kMaxMinutes);
    if (minutes == minutes_)
        return;
    // The whole ring at once, so that its memory does not grow while it fills.
    std::vector<HistoryPoint> ring(size_t(minutes) * 60 * kReadingsPerSecond);
    const size_t kept = std::min(size_, ring.size());
    // At still reads the old ring, so the swap must come after this copy. Were 5000 points held
    // with room for 4000, index 0 would take At(1000).
    for (size_t i = 0; i < kept; ++i)
        ring[i] = At(size_ - kept + i);
    ring_.swap(ring);
    head_ = 0;
    size_ = kept;
    minutes_ = minutes;
    if (size_ > 0) {
        // The copy was limited by count alone; points from a slower poll can fit the new ring and
        // yet be older than its span.
        const size_t first = FirstAtOrAfter(Newest().TimeMs - SpanMs());
        head_ += first;
        size_ -= first;
    }
}

void ReadingHistory::Clear() {
    head_ = 0;
    size_ = 0;
    // Emptying counts as a change, so a reader that compares Appended notices it.
    ++appended_;
}

void ReadingHistory::Append(HistoryPoint point) {
    if (size_ > 0 && point.TimeMs < Newest().TimeMs) {
        // A point 400 ms behind the newest is stored with the newest one's time; one 1500 ms
        // behind empties the ring and becomes its first.
        if (Newest().TimeMs - point.TimeMs > kClockStepBackMs)
            Clear();
        else
            point.TimeMs = Newest().TimeMs;
    }
    const size_t n = ring_.size();
    if (size_ == n) {
        head_ = head_ + 1 == n ? 0 : head_ + 1;
        --size_;
    }
    const size_t at = head_ + size_;
    ring_[at < n ? at : at - n] = point;
    ++size_;
    const qint64 oldest = point.TimeMs - SpanMs();
    // Stops at the latest on the point just added, which is never older than the limit, so the
    // ring cannot run empty.
    while (ring_[head_].TimeMs < oldest) {
        head_ = head_ + 1 == n ? 0 : head_ + 1;
        --size_;
    }
    ++appended_;
}

size_t ReadingHistory::FirstAtOrAfter(qint64 timeMs) const {
    size_t low = 0;
    size_t high = size_;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (At(mid).TimeMs < timeMs)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

std::optional<HistoryPoint> ReadingHistory::Nearest(qint64 timeMs) const {
    if (size_ == 0)
        return std::nullopt;
    const size_t after = FirstAtOrAfter(timeMs);
    if (after == size_)
        return Newest();
    // Testing for 0 first keeps after - 1 from wrapping. A tie goes to the earlier point: between
    // 100 and 200, 150 gives 100.
    if (after == 0 || At(after).TimeMs - timeMs < timeMs - At(after - 1).TimeMs)
        return At(after);
    return At(after - 1);
}

std::optional<HistoryPoint> ReadingHistory::NearestReading(qint64 timeMs, qint64 withinMs) const {
    std::optional<HistoryPoint> best;
    // The end is exclusive, so the 1 added lets in a point exactly withinMs later.
    const size_t end = FirstAtOrAfter(timeMs + withinMs + 1);
    for (size_t i = FirstAtOrAfter(timeMs - withinMs); i < end; ++i) {
        const HistoryPoint& p = At(i);
        if (p.Valid && (!best || std::abs(p.TimeMs - timeMs) < std::abs(best->TimeMs - timeMs)))
            best = p;
    }
    return best;
}

bool WriteHistoryCsv(QIODevice& out, const ReadingHistory& history) {
    LocalClock clock;
    QByteArray chunk = "time,valid,fwd_w,ref_w,swr\n";
    constexpr qsizetype kChunkBytes = 64 * 1024;
    for (size_t i = 0; i < history.Size(); ++i) {
        const HistoryPoint& p = history.At(i);
        chunk += clock.Text(p.TimeMs);
        if (p.Valid)
            chunk += ",1," + FloatText(p.FwdWatts) + ',' + FloatText(p.RefWatts) + ',' + FloatText(p.Swr) + '\n';
        else
            chunk += ",0,,,\n";
        if (chunk.size() >= kChunkBytes) {
            if (out.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return out.write(chunk) == chunk.size();
}

} // namespace merlow::readings
