/*
 * Turns raw counts into the numbers, bar levels and texts of the meter. ConvertCounts does the
 * arithmetic: watts by table, SWR from the two watts, and four bar levels. ComposeMeterView then
 * makes texts of the result through FormatFixed, which UpdateScaleLabels uses for the bar scales
 * too. FormatFixed takes a quick integer path for common values and a digit-string path for the
 * rest; both must round alike. Nothing here keeps state between calls.
 */
#include "link/PowerDisplay.h"

#include "base/Int32Math.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace merlow::link {
namespace {

constexpr int kSignificantDigits = 6;

// Rounds the decimal digit string `digits` (an integer of digits, no point)
// to its first `keep` digits, half away from zero, zero-filling the rest.
// Returns the digits, possibly one longer after a carry.
std::string RoundDigits(std::string digits, long keep) {
    // The place to round to lies left of the first digit, so the value is below a tenth of that
    // unit and becomes zero.
    if (keep < 0)
        return std::string(digits.size(), '0');
    if (keep >= static_cast<long>(digits.size()))
        return digits;
    // The first dropped digit alone decides. "1996" kept to 3 gives "1990", then the carry turns
    // both nines to zeros and the 1 to 2: "2000".
    const bool up = digits[keep] >= '5';
    std::fill(digits.begin() + keep, digits.end(), '0');
    for (long i = keep - 1; up && i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    // The carry ran past the first digit, as in "996" kept to 2, which gives "1000". The caller
    // finds the decimal point by this extra length.
    if (up)
        digits.insert(digits.begin(), '1');
    return digits;
}

} // namespace

// Interpolates linearly between table entries, which are hundredths of a watt. With count 100, i
// is 3 and f is 4; entries of 500 and 820 give a slope of 320, p = 1280, x = 500 + 40 = 540, and
// so 5.4 W.
float CountToWatts(int32_t count, const std::array<int32_t, kTableSize>& table) {
    const int32_t c = std::clamp(count, 0, kAdcMax);
    const int i = c / 32;
    const int f = c - 32 * i;
    // The last entry has no successor, so the step before it lends its slope.
    const int32_t slope = i < kTableSize - 1 ? Sub32(table[i + 1], table[i])
                                             : Sub32(table[i], table[i - 1]);
    const int32_t p = Mul32(f, slope);
    // The sum is rounded to float here and the quotient again below; joining the two steps could
    // change the last bit of the result.
    const float x = static_cast<float>(static_cast<long double>(table[i]) + p / 32.0L);
    return static_cast<float>(static_cast<long double>(x) / 100.0L);
}

float ComputeSwr(float forwardWatts, float reflectedWatts) {
    if (forwardWatts == 0)
        return 0;
    const long double ratio = static_cast<long double>(reflectedWatts) / forwardWatts;
    const float r = static_cast<float>(std::sqrt(std::max(ratio, 0.0L)));
    // At r = 1 the divisor below would be zero, and beyond it the SWR would turn negative.
    if (r >= 1)
        return 99;
    return static_cast<float>((1.0L + r) / (1.0L - r));
}

int BarLevel(int32_t count, const std::array<int32_t, kLedCount>& thresholds) {
    // Searching from the top lets the highest threshold reached win, even if the thresholds do not
    // ascend.
    for (int n = kLedCount; n >= 1; --n)
        if (count >= thresholds[n - 1])
            return n;
    return 0;
}

int SwrBarLevel(float swr) {
    // The comparison is strict: an SWR of 1 lights nothing and 1.5 lights two segments, since the
    // third needs more than 1.5. The 99 of full reflection lights all twelve.
    for (int n = kBarSegments; n >= 1; --n)
        if (1.0 + 0.25 * (n - 1) < swr)
            return n;
    return 0;
}

namespace {

// Significant digits before the decimal point (0 below 1).
int IntegerDigits(double magnitude) {
    // Counts the powers of ten not above the magnitude: 123.4 passes 1, 10 and 100, which gives 3.
    int digits = 0;
    for (double bound = 1; magnitude >= bound && digits < 400; bound *= 10)
        ++digits;
    return digits;
}

QString Compose(bool negative, const std::string& integerPart, const std::string& fraction,
                int decimals, QChar separator) {
    // A negative value that rounds to zero is written without its minus sign.
    const bool zero = integerPart.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    QString out;
    if (negative && !zero)
        out += QLatin1Char('-');
    out += QString::fromLatin1(integerPart.data(), static_cast<qsizetype>(integerPart.size()));
    if (decimals > 0) {
        out += separator;
        out += QString::fromLatin1(fraction.data(), static_cast<qsizetype>(fraction.size()));
        out += QString(decimals - static_cast<int>(fraction.size()), QLatin1Char('0'));
    }
    return out;
}

// Exact for every double when 0 <= kept <= 3 and the result fits 64 bits:
// the 53-bit mantissa times 10^kept fits the 64-bit mantissa of long double.
// Every poll formats three numbers this way: the text is put together in
// place, without the general path's strings.
QString FormatFixedScaled(double magnitude, bool negative, int kept, int decimals, QChar separator) {
    // Works on one scaled integer: 2.375 with two decimals kept becomes 237.5, rounds to n = 238,
    // and splits by unit = 100 into 2 and 38.
    long double scale = 1;
    for (int i = 0; i < kept; ++i)
        scale *= 10;
    const long double scaled = magnitude * scale;
    const long double whole = std::floor(scaled);
    // The magnitude has no sign, so rounding a half up here is rounding away from zero.
    const auto n = static_cast<unsigned long long>(whole) + (scaled - whole >= 0.5L ? 1 : 0);
    const auto unit = static_cast<unsigned long long>(scale);
    char16_t digits[24]; // the integer part backwards
    int count = 0;
    // The test of count writes one "0" for values below 1; 64 bits need at most 20 of the 24
    // places.
    for (unsigned long long integer = n / unit; count == 0 || integer > 0; integer /= 10)
        digits[count++] = static_cast<char16_t>(u'0' + integer % 10);
    QString out;
    out.reserve(count + 2 + decimals);
    if (negative && n != 0)
        out += QLatin1Char('-');
    while (count > 0)
        out += QChar(digits[--count]);
    if (decimals > 0) {
        out += separator;
        unsigned long long fraction = n % unit;
        for (unsigned long long place = unit / 10; place > 0; place /= 10) {
            out += QChar(static_cast<char16_t>(u'0' + fraction / place));
            fraction %= place;
        }
        // Decimals given up to the six-digit limit are shown as zeros: 12345.67 with two decimals
        // reads 12345.70.
        for (int i = kept; i < decimals; ++i)
            out += QLatin1Char('0');
    }
    return out;
}

// Any magnitude: rounds the exact decimal expansion.
QString FormatFixedDigits(double magnitude, bool negative, int kept, int decimals, QChar separator) {
    char text[512]; // DBL_MAX has 309 integer digits
    std::snprintf(text, sizeof text, "%.64f", magnitude);
    const std::string whole = std::string(text).substr(0, std::string(text).find('.'));
    const std::string digits = whole + (text + whole.size() + 1);
    const std::string rounded = RoundDigits(digits, static_cast<long>(whole.size()) + kept);
    // A carry that lengthens the digits moves the point one place right: 9999999.5 kept to six
    // digits becomes 10000000.
    const std::size_t point = whole.size() + (rounded.size() - digits.size());
    std::string integerPart = rounded.substr(0, point);
    // An integer part of zeros alone finds no other digit; the minimum then leaves its last zero
    // standing.
    integerPart.erase(0, std::min(integerPart.find_first_not_of('0'), integerPart.size() - 1));
    return Compose(negative, integerPart, rounded.substr(point, decimals), decimals, separator);
}

} // namespace

QString FormatFixed(double value, int decimals, QChar decimalSeparator) {
    // Neither path below can handle a value without digits, so these leave first.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const double magnitude = std::fabs(value);
    const int integerDigits = IntegerDigits(magnitude);
    int kept = decimals;
    // A large number may make this negative, which rounds within the integer part: 1234567 has
    // seven digits, so kept is -1 and the text starts 1234570.
    if (integerDigits > 0)
        kept = std::min(decimals, kSignificantDigits - integerDigits);
    // Below 1e15, three decimals scale to less than 1e18, which fits 64 bits.
    if (kept >= 0 && kept <= 3 && magnitude < 1e15)
        return FormatFixedScaled(magnitude, value < 0, kept, decimals, decimalSeparator);
    return FormatFixedDigits(magnitude, value < 0, kept, decimals, decimalSeparator);
}

QChar UserDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    // The callers take a single character, so the first one stands for the whole separator.
    return point.isEmpty() ? QLatin1Char('.') : point.front();
}

ScaleLabelTexts UpdateScaleLabels(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal,
                                  QChar decimalSeparator) {
    auto label = [&](int32_t wattsLed, int n, long double divisor, int decimals) {
        // Segment n stands for n times the watts per LED. With WattsLed 25, the fourth label reads
        // 10.0 on F or R and 1.00 on RS.
        const float watts = static_cast<float>(Mul32(n, wattsLed) / divisor);
        return FormatFixed(watts, decimals, decimalSeparator);
    };
    ScaleLabelTexts texts;
    for (int n = 1; n <= kBarSegments; ++n) {
        texts.F[n - 1] = label(fwdCal.WattsLed, n, 10.0L, 1);
        texts.R[n - 1] = label(refCal.WattsLed, n, 10.0L, 1);
        texts.RS[n - 1] = label(refCal.WattsLed, n, 100.0L, 2);
    }
    return texts;
}

MeterValues ConvertCounts(int32_t fwdAdc, int32_t refAdc, const CalibrationRecord& fwdCal,
                          const CalibrationRecord& refCal) {
    MeterValues values;
    // The order matters: the SWR needs both watts, and its bar needs the SWR. The other bars
    // compare the counts as received, not clamped as CountToWatts does.
    values.FwdWatts = CountToWatts(fwdAdc, fwdCal.Table);
    values.RefWatts = CountToWatts(refAdc, refCal.Table);
    values.Swr = ComputeSwr(values.FwdWatts, values.RefWatts);
    values.Bars[BarFwd] = BarLevel(fwdAdc, fwdCal.LedThresholds);
    values.Bars[BarRef] = BarLevel(refAdc, refCal.LedThresholds);
    values.Bars[BarRefS] = BarLevel(refAdc, refCal.LedThresholdsX10);
    values.Bars[BarSwr] = SwrBarLevel(values.Swr);
    return values;
}

MeterView ComposeMeterView(int32_t fwdAdc, int32_t refAdc, const MeterValues& values, QChar decimalSeparator) {
    MeterView view;
    view.FwdWatts = values.FwdWatts;
    view.RefWatts = values.RefWatts;
    view.Swr = values.Swr;
    // ComputeSwr gives 0 just when the forward power is 0; the three value texts then stay empty,
    // while counters and bars are still filled.
    if (view.Swr != 0) {
        view.FwdText = FormatFixed(view.FwdWatts, 2, decimalSeparator) + QStringLiteral(" W");
        view.RefText = FormatFixed(view.RefWatts, 2, decimalSeparator) + QStringLiteral(" W");
        view.SwrText = FormatFixed(view.Swr, 2, decimalSeparator);
    }
    view.FwdAdcText = QString::number(fwdAdc);
    view.RefAdcText = QString::number(refAdc);
    view.Bars = values.Bars;
    return view;
}

MeterView ComposeMeterView(int32_t fwdAdc, int32_t refAdc, const CalibrationRecord& fwdCal,
                           const CalibrationRecord& refCal, QChar decimalSeparator) {
    return ComposeMeterView(fwdAdc, refAdc, ConvertCounts(fwdAdc, refAdc, fwdCal, refCal), decimalSeparator);
}

// Works on an existing view in place; the SWR number is left as it was, like the watts.
void BlankMeterView(MeterView& view) {
    view.Bars.fill(0);
    view.FwdAdcText = view.RefAdcText = kNoReadingText;
    view.FwdText.clear();
    view.RefText.clear();
    view.SwrText.clear();
}

} // namespace merlow::link
