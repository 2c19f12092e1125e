/*
 * Averages count and watts over one still spell and hands the means out as a point once the spell
 * has lasted long enough. A value beyond its tolerance restarts the spell from the latest pair,
 * and a failed poll forgets everything but the taken counts.
 */
#include "calibration/SettleRule.h"

#include <cmath>
#include <cstdlib>

namespace merlow::calibration {

void SettleRule::Restart() {
    since_ = -1;
    countAnchor_.reset();
    wattsAnchor_.reset();
    lastCount_.reset();
    lastWatts_.reset();
    countSum_ = 0;
    countSamples_ = 0;
    wattsSum_ = 0;
    wattsSamples_ = 0;
}

// A new still spell from the latest values of both.
void SettleRule::StartAt(qint64 ms) {
    countAnchor_ = lastCount_;
    wattsAnchor_ = lastWatts_;
    since_ = countAnchor_ && wattsAnchor_ ? ms : -1;
    countSum_ = lastCount_.value_or(0);
    countSamples_ = lastCount_ ? 1 : 0;
    wattsSum_ = lastWatts_.value_or(0);
    wattsSamples_ = lastWatts_ ? 1 : 0;
}

void SettleRule::AddModule(qint64 ms, std::optional<int32_t> count) {
    if (!count) { // the link was not ok: nothing seen so far counts
        Restart();
        return;
    }
    lastCount_ = count;
    // Measured against the spell's first count, not the previous one, so slow drift ends it too:
    // from 100, 102 holds and 103 restarts. since_ is tested first because the anchor may be
    // empty.
    if (since_ < 0 || std::abs(int64_t(*count) - *countAnchor_) > kCountTolerance) {
        StartAt(ms);
        return;
    }
    countSum_ += *count;
    ++countSamples_;
}

void SettleRule::AddReference(qint64 ms, double watts) {
    lastWatts_ = watts;
    if (since_ < 0 || std::abs(watts - *wattsAnchor_) > kReferenceTolerance * std::abs(*wattsAnchor_)) {
        StartAt(ms);
        return;
    }
    wattsSum_ += watts;
    ++wattsSamples_;
}

bool SettleRule::FarFromTaken(int32_t count) const {
    for (const int32_t taken : taken_)
        if (std::abs(int64_t(count) - taken) < kMinCountSpacing)
            return false;
    return true;
}

std::optional<SettledPoint> SettleRule::Take(qint64 ms) {
    if (since_ < 0 || ms - since_ < settleMs_)
        return std::nullopt;
    // With since_ set, both sums hold at least one sample, so neither division is by zero.
    const SettledPoint point{static_cast<int32_t>(std::lround(double(countSum_) / countSamples_)),
                             wattsSum_ / wattsSamples_};
    if (!FarFromTaken(point.Adc))
        return std::nullopt;
    taken_.append(point.Adc);
    Restart();
    return point;
}

} // namespace merlow::calibration
