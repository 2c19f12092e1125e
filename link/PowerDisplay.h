#pragma once
// Counts to watts, SWR and bar levels, and the texts the main window shows:
// plain functions of the two counts and the two calibration records.

#include "base/CalibrationRecord.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>

namespace merlow::link {

constexpr int kBarSegments = 12;
constexpr int kAdcMax = 1023;

// Watts at `count` by the 32-step table, the last step's slope carried on over
// 992..1023. Counts outside 0..1023 (only a corrupted frame carries them) read
// as the nearest end of that range, so the meter pegs instead of indexing
// outside the table.
float CountToWatts(int32_t count, const std::array<int32_t, kTableSize>& table);

// 0 when the forward power is 0; 99 when reflected reaches forward. A negative
// ratio (negative watts from a table with negative entries or a pegged count)
// counts as no reflection, so the SWR reads 1.
float ComputeSwr(float forwardWatts, float reflectedWatts);

// Highest n in 12..1 with count >= thresholds[n-1]; 0 when none.
int BarLevel(int32_t count, const std::array<int32_t, kLedCount>& thresholds);
// Highest n in 12..1 with 1 + 0.25*(n-1) < swr; 0 when none.
int SwrBarLevel(float swr);

// Fixed-point text with `decimals` decimals, rounded half away from zero at
// `decimals` decimals or six significant digits, whichever keeps fewer.
QString FormatFixed(double value, int decimals, QChar decimalSeparator);
QChar UserDecimalSeparator();

struct ScaleLabelTexts {
    std::array<QString, kBarSegments> F;  // forward bar, watts
    std::array<QString, kBarSegments> R;  // reflected bar, watts
    std::array<QString, kBarSegments> RS; // fine-tune bar, a tenth of R
};
ScaleLabelTexts UpdateScaleLabels(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal,
                                  QChar decimalSeparator);

enum BarIndex { BarFwd = 0, BarRef = 1, BarRefS = 2, BarSwr = 3 };

// What a pair of counts means through a pair of calibrations.
struct MeterValues {
    float FwdWatts = 0;
    float RefWatts = 0;
    float Swr = 0;
    std::array<int, 4> Bars{};
};
MeterValues ConvertCounts(int32_t fwdAdc, int32_t refAdc, const CalibrationRecord& fwdCal,
                          const CalibrationRecord& refCal);

// What one reading puts on the window.
struct MeterView {
    float FwdWatts = 0;
    float RefWatts = 0;
    float Swr = 0;
    QString FwdText, RefText, SwrText; // value labels
    QString FwdAdcText, RefAdcText;    // LED counters
    std::array<int, 4> Bars{};
};

// What a LED counter shows when there is no reading.
inline const QString kNoReadingText = QStringLiteral("----");

// What the main window shows for one reading (its ShowReading).
MeterView ComposeMeterView(int32_t fwdAdc, int32_t refAdc, const MeterValues& values, QChar decimalSeparator);
MeterView ComposeMeterView(int32_t fwdAdc, int32_t refAdc, const CalibrationRecord& fwdCal,
                           const CalibrationRecord& refCal, QChar decimalSeparator);
// Clears bars, counters and labels (the window's ResetDisplay); the watts
// stay as computed.
void BlankMeterView(MeterView& view);

} // namespace merlow::link
