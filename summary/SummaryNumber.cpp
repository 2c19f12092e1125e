#include "summary/SummaryNumber.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace merlow::summary {

namespace {

constexpr int kSignificantDigits = 6;

// Rounds the digit string to its first `keep` digits, halves away from zero;
// the string is exact, so a 5 in the first dropped place means at least a
// half. Returns true when a carry added a leading digit.
bool RoundDigits(std::string& digits, std::size_t keep) {
    if (digits.size() <= keep) {
        digits.append(keep - digits.size(), '0');
        return false;
    }
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up)
        return false;
    for (std::size_t i = keep; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    return true;
}

QString ExponentForm(const std::string& digits, int exponent, const QString& separator) {
    std::string fraction = digits.substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    QString text = QString::fromLatin1(digits.substr(0, 1));
    if (!fraction.empty())
        text += separator + QString::fromLatin1(fraction);
    return text + QStringLiteral("E%1%2").arg(exponent < 0 ? '-' : '+').arg(std::abs(exponent));
}

QString FixedForm(const std::string& digits, int exponent, int decimals, const QString& separator) {
    // All digits from the units place (or the first significant one) on.
    std::string all = exponent >= 0 ? digits : std::string(static_cast<std::size_t>(-exponent), '0') + digits;
    std::size_t integerDigits = exponent >= 0 ? static_cast<std::size_t>(exponent) + 1 : 1;
    if (RoundDigits(all, integerDigits + static_cast<std::size_t>(decimals)))
        ++integerDigits;
    QString text = QString::fromLatin1(all.substr(0, integerDigits));
    if (decimals > 0)
        text += separator + QString::fromLatin1(all.substr(integerDigits));
    return text;
}

} // namespace

QString FormatSixDigits(int32_t stored, int divisor, int decimals, const QString& decimalSeparator) {
    const float value = static_cast<float>(static_cast<double>(stored) / divisor);
    // A float widened to double prints exactly: its whole decimal expansion
    // fits in these digits for every value an int32 over 10 or 100 gives.
    char text[128];
    std::snprintf(text, sizeof text, "%.70e", std::fabs(static_cast<double>(value)));
    const std::string scientific(text);
    const std::size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    int exponent = std::stoi(scientific.substr(e + 1));
    if (RoundDigits(digits, kSignificantDigits))
        ++exponent;
    if (digits.find_first_not_of('0') == std::string::npos)
        exponent = 0;
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    if (exponent >= kSignificantDigits)
        return sign + ExponentForm(digits, exponent, decimalSeparator);
    return sign + FixedForm(digits, exponent, decimals, decimalSeparator);
}

} // namespace merlow::summary
