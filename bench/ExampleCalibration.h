#pragma once
// A calibration of plausible shape for benchmarks that convert counts.

#include "base/CalibrationRecord.h"

#include <algorithm>

namespace merlow::bench {

inline CalibrationRecord ExampleCalibration() {
    CalibrationRecord r;
    for (int i = 0; i < kTableSize; ++i)
        r.Table[i] = std::min(13000, 320 * i);
    for (int n = 0; n < kLedCount; ++n)
        r.LedThresholds[n] = r.LedThresholdsX10[n] = 20 * (n + 1);
    r.WattsLed = 20;
    return r;
}

} // namespace merlow::bench
