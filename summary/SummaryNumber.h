#pragma once
// The number forms of the calibration summary: stored tenths and hundredths
// of a watt as single-precision values cut to six significant digits.

#include <QString>

#include <cstdint>

namespace merlow::summary {

// `stored` / `divisor` taken at single precision, rounded to six significant
// digits (halves away from zero), then written with `decimals` decimals and
// `decimalSeparator`, no thousands separator. From ten thousand upward the
// trailing decimals are 0; a value with more than six integer digits is
// written in exponent form, for example 2.14748E+7.
QString FormatSixDigits(int32_t stored, int divisor, int decimals, const QString& decimalSeparator);

inline QString Tenths(int32_t stored, const QString& decimalSeparator) {
    return FormatSixDigits(stored, 10, 1, decimalSeparator);
}
inline QString Hundredths(int32_t stored, const QString& decimalSeparator) {
    return FormatSixDigits(stored, 100, 2, decimalSeparator);
}

} // namespace merlow::summary
