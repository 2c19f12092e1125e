#include "readings/DbmText.h"

#include "link/PowerDisplay.h"

#include <cmath>

namespace merlow::readings {

QString DbmText(float watts, QChar decimalSeparator) {
    if (std::isnan(watts))
        return {};
    if (watts <= 0)
        return QStringLiteral("-\u221e dBm");
    // Rounded here first so that a level just under 1 mW reads "0.0", not "-0.0".
    double dbm = std::round((10 * std::log10(static_cast<double>(watts)) + 30) * 10) / 10;
    if (dbm == 0)
        dbm = 0; // no negative zero
    return link::FormatFixed(dbm, 1, decimalSeparator) + QStringLiteral(" dBm");
}

} // namespace merlow::readings
