#include "readings/HistoryTraces.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace merlow::readings {
namespace {

// The lowest and the highest value of one line in one column.
class Column {
public:
    void Add(double x, double y) {
        if (!std::isfinite(y))
            return;
        last_ = QPointF(x, y);
        if (!has_) {
            low_ = high_ = QPointF(x, y);
            has_ = true;
        } else if (y < low_.y()) {
            low_ = QPointF(x, y);
        } else if (y > high_.y()) {
            high_ = QPointF(x, y);
        }
    }
    // Hands the column's points on in the order they came, and empties it;
    // `withLast`: its newest point too, where the line is to end.
    void Flush(QList<QPointF>& line, double& max, bool withLast) {
        if (!has_)
            return;
        const bool lowFirst = low_.x() <= high_.x();
        line.append(lowFirst ? low_ : high_);
        if (low_ != high_)
            line.append(lowFirst ? high_ : low_);
        if (withLast && last_ != line.back())
            line.append(last_);
        max = std::max(max, high_.y());
        has_ = false;
    }

private:
    bool has_ = false;
    QPointF low_, high_, last_;
};

} // namespace

HistoryTraces TraceHistory(const ReadingHistory& history, qint64 fromMs, qint64 toMs, int columns) {
    HistoryTraces traces;
    if (history.Empty() || toMs <= fromMs || columns < 1)
        return traces;
    size_t first = history.FirstAtOrAfter(fromMs);
    if (first > 0)
        --first;
    const size_t end = std::min(history.FirstAtOrAfter(toMs + 1) + 1, history.Size());
    const double perColumn = double(toMs - fromMs) / columns;
    traces.Fwd.reserve(2 * columns + 4);
    traces.Ref.reserve(2 * columns + 4);
    traces.Swr.reserve(2 * columns + 4);

    Column fwd, ref, swr;
    // Points before the range and after it each have a column of their own.
    long current = -2;
    std::optional<double> lastReading;
    bool noneSince = false; // a poll without a reading since lastReading
    const double narrowest = 2 * perColumn;
    auto flush = [&](bool withLast) {
        fwd.Flush(traces.Fwd, traces.MaxWatts, withLast);
        ref.Flush(traces.Ref, traces.MaxWatts, withLast);
        swr.Flush(traces.Swr, traces.MaxSwr, withLast);
    };
    for (size_t i = first; i < end; ++i) {
        const HistoryPoint& p = history.At(i);
        if (!p.Valid) {
            noneSince = true;
            continue;
        }
        const double x = double(p.TimeMs);
        if (lastReading) {
            const double apart = x - *lastReading;
            if (apart >= narrowest && (noneSince || apart > double(kQuietMs)))
                traces.Gaps.append({*lastReading, x});
        }
        lastReading = x;
        noneSince = false;
        long column = -1;
        if (p.TimeMs > toMs)
            column = columns;
        else if (p.TimeMs >= fromMs)
            column = std::min(long(double(p.TimeMs - fromMs) / perColumn), long(columns - 1));
        if (column != current) {
            flush(false);
            current = column;
        }
        fwd.Add(x, p.FwdWatts);
        ref.Add(x, p.RefWatts);
        if (p.Swr > 0) // no forward power: no SWR
            swr.Add(x, p.Swr);
    }
    flush(true);
    return traces;
}

} // namespace merlow::readings
