#pragma once
// Entered calibration points into the 32-step table and the LED thresholds.

#include "base/CalibrationRecord.h"
#include "base/Messages.h"

#include <QString>

#include <array>

namespace merlow::calibration {

using LedThresholdSet = std::array<int32_t, kLedCount>;

struct NormaliseResult {
    bool Ok = false;
    // On failure: the text and the button of the error box to show.
    QString Message;
    MessageButtons Button = MessageButtons::Ok;
    // On success: the normal and the ten-times threshold sets.
    LedThresholdSet Thresholds{};
    LedThresholdSet ThresholdsX10{};
};

// Validates E's points; on success writes N's rows and copied fields and
// E's Table and threshold sets. On failure neither record changes.
NormaliseResult Normalise(CalibrationRecord& E, CalibrationRecord& N);

// Twelve ADC counts at which the power of N's rows reaches n * WattsLed /
// divisor (divisor 1: the normal bar, 10: the ten-times bar).
LedThresholdSet ComputeLedThresholds(const CalibrationRecord& N, int divisor);

} // namespace merlow::calibration
