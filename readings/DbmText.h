#pragma once
// Power in dBm, the unit a signal generator or a spectrum analyser beside
// the meter reads in.

#include <QChar>
#include <QString>

namespace merlow::readings {

// 10·log10(W / 1 mW) with one decimal and the given decimal separator, and
// " dBm": "40.0 dBm" for 10 W. No power is "-∞ dBm", and so is a negative
// one, which only a calibration table with negative entries gives: there is
// no power to take the logarithm of. Not a number gives an empty text.
QString DbmText(float watts, QChar decimalSeparator);

} // namespace merlow::readings
