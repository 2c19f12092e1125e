/*
 * Parses decimal text in two steps: a pattern refuses forms such as leading blanks, which toInt
 * would skip, then toInt refuses values beyond 32 bits, such as 2147483648.
 */
#include "base/DecimalText.h"

#include <QRegularExpression>

namespace merlow {

std::optional<int32_t> ParseDecimal(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int32_t value = text.toInt(&ok);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

} // namespace merlow
