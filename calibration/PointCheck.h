#pragma once
// Whether a point measured against a reference meter may become a
// calibration point. A reading may be a little below zero (a zeroed meter's
// noise); a point must be a power the record holds that rises with the
// count, by more than the meter's noise, against every point beside it.

#include "calibration/SettleRule.h"

#include <QList>
#include <QString>

namespace merlow::calibration {

// Far above any bench power, and within what the record's hundredths and
// the program's texts hold.
constexpr double kMaxPointWatts = 99999.99;
// The meter's noise: what the settle rule lets a reading wander by.
constexpr double kPointNoise = SettleRule::kReferenceTolerance;

// Why `point` cannot join `others`, empty when it can. The watts are taken
// as the record holds them, in hundredths.
QString PointRefusal(const SettledPoint& point, const QList<SettledPoint>& others);

} // namespace merlow::calibration
