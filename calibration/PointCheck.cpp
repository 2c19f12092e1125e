/*
 * Decides whether a measured point can join a calibration, and words the reason when it cannot.
 * The point is checked alone first, for a finite power within the limits, then against each of the
 * others; the first failure is the one returned.
 */
#include "calibration/PointCheck.h"

#include "calibration/ReferenceMeter.h"

#include <cmath>

namespace merlow::calibration {
namespace {

QString Watts(double watts) { return QString::number(watts, 'f', 2) + QStringLiteral(" W"); }

// The reference's power at a count, for the reasons given.
QString At(const SettledPoint& p) {
    return QStringLiteral("%1 at count %2").arg(Watts(HundredthsRounded(p.Watts))).arg(p.Adc);
}

} // namespace

QString PointRefusal(const SettledPoint& point, const QList<SettledPoint>& others) {
    if (!std::isfinite(point.Watts))
        return QStringLiteral("the reference reads no finite power at count %1").arg(point.Adc);
    const double watts = HundredthsRounded(point.Watts);
    // The rounded value decides, but the text gives the raw one: 0.004 W rounds to 0 and is
    // refused as "0.004 W".
    if (watts <= 0)
        return QStringLiteral("the reference reads %1 at count %2: a calibration point needs a power above 0 W")
            .arg(QString::number(point.Watts, 'g', 6) + QStringLiteral(" W"))
            .arg(point.Adc);
    if (watts > kMaxPointWatts)
        return QStringLiteral("the reference reads %1 at count %2: more than the %3 a calibration point can hold")
            .arg(QString::number(point.Watts, 'g', 6) + QStringLiteral(" W"))
            .arg(point.Adc)
            .arg(Watts(kMaxPointWatts));
    for (const SettledPoint& other : others) {
        const double theirs = HundredthsRounded(other.Watts);
        const bool below = other.Adc < point.Adc;
        const double low = below ? theirs : watts, high = below ? watts : theirs;
        // Equal counts are refused whatever the powers. Otherwise low belongs to the smaller
        // count, so falling power gives a negative difference: 10 W at 200 against 9 W at 300
        // gives -1 and is refused.
        if (other.Adc != point.Adc && high - low > kPointNoise * high)
            continue;
        const SettledPoint& first = below ? other : point;
        const SettledPoint& second = below ? point : other;
        return QStringLiteral("the reference reads %1 and %2: the power must rise with the count by more than "
                              "the meter's noise (%3 %)")
            .arg(At(first), At(second))
            .arg(kPointNoise * 100);
    }
    return {};
}

} // namespace merlow::calibration
