/*
 * Turns a profile text into a shape with bounds and timing, then works out the count for any
 * moment from these alone. Parse refuses a wrong number of parts, an unknown name or a number that
 * does not convert, so CountAt can divide by the period and the step count unchecked. CountAt
 * changes nothing, so equal times give equal counts.
 */
#include "PowerProfile.h"

#include <QStringList>

#include <cmath>
#include <numbers>

std::optional<PowerProfile> PowerProfile::Parse(const QString& text) {
    const QStringList parts = text.split(':');
    PowerProfile p;
    bool ok = true;
    if (parts.size() == 2 && parts[0] == "fixed") {
        p.low_ = p.high_ = parts[1].toInt(&ok);
        return ok ? std::optional(p) : std::nullopt;
    }
    if (parts.size() == 5 && parts[0] == "steps") {
        bool okLow = false, okHigh = false, okSteps = false, okHold = false;
        p.shape_ = Shape::Steps;
        p.low_ = parts[1].toInt(&okLow);
        p.high_ = parts[2].toInt(&okHigh);
        p.steps_ = parts[3].toInt(&okSteps);
        p.period_ = parts[4].toDouble(&okHold);
        // CountAt divides by steps_ - 1 and by period_, hence at least two levels and a period
        // above 0.
        if (!okLow || !okHigh || !okSteps || p.steps_ < 2 || !okHold || !std::isfinite(p.period_) || !(p.period_ > 0))
            return std::nullopt;
        return p;
    }
    if (parts.size() != 4 || (parts[0] != "ramp" && parts[0] != "sine"))
        return std::nullopt;
    p.shape_ = parts[0] == "ramp" ? Shape::Ramp : Shape::Sine;
    bool okLow = false, okHigh = false, okPeriod = false;
    p.low_ = parts[1].toInt(&okLow);
    p.high_ = parts[2].toInt(&okHigh);
    p.period_ = parts[3].toDouble(&okPeriod);
    if (!okLow || !okHigh || !okPeriod || !std::isfinite(p.period_) || !(p.period_ > 0))
        return std::nullopt;
    return p;
}

int PowerProfile::CountAt(double seconds) const {
    if (shape_ == Shape::Steps) {
        // For steps:0:900:4:2 at 5 s, 5 / 2 gives level 2 and a count of 900 * 2 / 3 = 600; at 8 s
        // level 4 wraps to 0.
        const long long level = static_cast<long long>(seconds / period_) % steps_;
        return static_cast<int>(std::lround(low_ + (double(high_) - low_) * double(level) / (steps_ - 1)));
    }
    const double phase = std::fmod(seconds, period_) / period_;
    // In double: the span of two 32-bit bounds does not fit 32 bits, and
    // every point between the bounds does.
    const double low = low_, high = high_;
    switch (shape_) {
    case Shape::Fixed:
    case Shape::Steps:
        return low_;
    case Shape::Ramp:
        return static_cast<int>(std::lround(low + (high - low) * phase));
    case Shape::Sine:
        return static_cast<int>(
            std::lround((low + high) / 2 + (high - low) / 2 * std::sin(2 * std::numbers::pi * phase)));
    }
    return low_;
}
