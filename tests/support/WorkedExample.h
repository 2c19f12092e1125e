#pragma once
// The calibration that the tests keep coming back to: six entered points,
// and the table and LED thresholds they normalise to.

#include "base/CalibrationRecord.h"

#include <algorithm>
#include <iterator>

// Rows (0, 0), (100, 10 W), (200, 25 W), (300, 45 W), (400, 70 W),
// (500, lastWatts); 2.0 W per LED, 0.40 W per dB, 4.0 W mismatch.
inline merlow::CalibrationRecord WorkedExampleEntered(int32_t lastWatts = 10000) {
    merlow::CalibrationRecord e;
    const merlow::CalPoint rows[] = {{0, 0}, {100, 1000}, {200, 2500}, {300, 4500}, {400, 7000}, {500, lastWatts}};
    std::copy(std::begin(rows), std::end(rows), e.Points.begin());
    e.WattsLed = 20;
    e.WattsdB = 40;
    e.MismatchWatts = 40;
    return e;
}

// What the main window converts with once that calibration is saved.
inline merlow::CalibrationRecord WorkedExampleConverted() {
    merlow::CalibrationRecord r;
    const int32_t low[16] = {0, 320, 640, 960, 1420, 1900, 2380, 2980, 3620, 4260, 5000, 5800, 6600, 7480, 8440, 9400};
    for (int i = 0; i < merlow::kTableSize; ++i)
        r.Table[i] = i < 16 ? low[i] : 13000;
    r.WattsLed = 20;
    const int32_t thr[12] = {20, 40, 60, 80, 98, 112, 126, 140, 153, 166, 180, 193};
    for (int n = 0; n < merlow::kLedCount; ++n) {
        r.LedThresholds[n] = thr[n];
        r.LedThresholdsX10[n] = 2 * (n + 1);
    }
    return r;
}
