#pragma once
// One direction's calibration and its 752-byte file form.

#include "base/Result.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace merlow {

struct CalPoint {
    int32_t ADC = 0;   // captured ADC count
    int32_t Watts = 0; // hundredths of a watt
    bool operator==(const CalPoint&) const = default;
};

constexpr int kCalPointCount = 32;
constexpr int kTableSize = 32;
constexpr int kLedCount = 12;
constexpr int kCommentBytes = 256;
constexpr int kCommentMaxLength = 255;
constexpr int kCalibrationRecordSize = 752;

struct CalibrationRecord {
    int32_t WattsLed = 0;      // tenths of a watt per LED step
    int32_t WattsdB = 0;       // hundredths of a watt per "dB over S0"
    int32_t Reserved = 0;      // carried through untouched
    int32_t MismatchWatts = 0; // tenths of a watt
    // Byte 0 is the length, then the text; the spare bytes are kept as they
    // came so that a record written back is byte-identical.
    std::array<uint8_t, kCommentBytes> Comment{};
    std::array<CalPoint, kCalPointCount> Points{};
    std::array<int32_t, kTableSize> Table{};             // Table[i] at ADC 32*i
    std::array<int32_t, kLedCount> LedThresholds{};      // index n-1 for LED n
    std::array<int32_t, kLedCount> LedThresholdsX10{};   // the ten-times bar

    bool operator==(const CalibrationRecord&) const = default;
};

QByteArray EncodeCalibrationRecord(const CalibrationRecord& record);
// bytes must hold at least the record's size; further bytes are ignored.
bool DecodeCalibrationRecord(const QByteArray& bytes, CalibrationRecord& record);

// Both leave `record` exactly as it was when they fail.
bool ReadCalibrationFile(const QString& path, CalibrationRecord& record);
// Replaces the file only once the whole record is on disk; the failure says
// why not, in the system's words.
[[nodiscard]] Result<> WriteCalibrationFile(const QString& path, const CalibrationRecord& record);

QString CommentText(const CalibrationRecord& record);
// Cuts to 255 characters; writes only the length byte and the text bytes.
void SetCommentText(CalibrationRecord& record, const QString& text);

// The decimal value a box shows, times scale, truncated toward zero, exact in
// decimal (0.29 gives 29 at scale 100, not the 28 of binary truncation).
// Values beyond the signed 32-bit range saturate; NaN gives 0.
int32_t EncodeScaled(double value, int scale);
double DecodeScaled(int32_t stored, int scale);

} // namespace merlow
