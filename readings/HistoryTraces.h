#pragma once
// The lines the history graph draws for a stretch of time, thinned to what a
// screen can show: per pixel column the lowest and the highest value of each
// line, in the order they came, and at the end the newest value, where the
// eye looks for it. A spike of one reading among thousands stays
// visible, and the graph draws a few thousand points instead of a quarter
// million.

#include "readings/ReadingHistory.h"

#include <QList>
#include <QPointF>

#include <limits>
#include <utility>

namespace merlow::readings {

struct HistoryTraces {
    // x: milliseconds since 1970 (UTC); y: watts, watts, SWR. Readings
    // without values are left out, and so is a value that is not finite
    // and an SWR of 0 (no forward power, as the display shows none).
    QList<QPointF> Fwd, Ref, Swr;
    // The largest values among the points, for the axes (0 when none).
    double MaxWatts = 0;
    double MaxSwr = 0;
    // The stretches without a reading, from the last reading before to the
    // first after, where the lines are to break rather than ramp across: a
    // stretch of polls that brought none, or of no polls at all (an upload)
    // longer than kQuietMs. Those narrower than two columns would not show
    // and are left out.
    QList<std::pair<double, double>> Gaps;
};

// Without a poll for longer than this (the slow poll's pace, twice) the
// module was not being read.
inline constexpr qint64 kQuietMs = 2 * link::kSlowPollMs;

// The points between `fromMs` and `toMs`, and the nearest one outside each
// end so that the lines run to the edges, thinned to `columns` columns.
HistoryTraces TraceHistory(const ReadingHistory& history, qint64 fromMs, qint64 toMs, int columns);

} // namespace merlow::readings
