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

namespace merlow::readings {

struct HistoryTraces {
    // x: milliseconds since 1970 (UTC); y: watts, watts, SWR. Readings
    // without values are left out, and so is a value that is not finite
    // and an SWR of 0 (no forward power, as the display shows none).
    QList<QPointF> Fwd, Ref, Swr;
    // The largest values among the points, for the axes (0 when none).
    double MaxWatts = 0;
    double MaxSwr = 0;
};

// The points between `fromMs` and `toMs`, and the nearest one outside each
// end so that the lines run to the edges, thinned to `columns` columns.
HistoryTraces TraceHistory(const ReadingHistory& history, qint64 fromMs, qint64 toMs, int columns);

} // namespace merlow::readings
