/*
 * Turns one line of text into two signed 32-bit counts. ParseMeterLine cuts out the fields on
 * either side of the "R" and hands each to ParseIntegerField, which strips blanks, sign and radix
 * prefix in that order before it reads digits. Both write their outputs only on success.
 */
#include "link/MeterFrame.h"

namespace merlow::link {
namespace {

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // A digit too large for the base fails too: "A" is 10, so it gives -1 in base 10.
    return v < base ? v : -1;
}

int StripRadixPrefix(std::string_view& s) {
    if (s.starts_with("0x") || s.starts_with("0X")) {
        s.remove_prefix(2);
        return 16;
    }
    if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X')) {
        s.remove_prefix(1);
        return 16;
    }
    return 10;
}

} // namespace

bool ParseIntegerField(std::string_view s, int32_t& value) {
    // Leading spaces only: a TAB or other control character in a field
    // means a garbled line, not a number.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const int base = StripRadixPrefix(s);
    if (s.empty())
        return false;
    // The negative side reaches one further: "-2147483648" passes, "2147483648" fails. Checking
    // after every digit also keeps the 64-bit magnitude from overflowing on a long field.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    for (char c : s) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

bool ParseMeterLine(const QByteArray& line, int32_t& fwd, int32_t& ref) {
    if (!line.startsWith("$$F"))
        return false;
    const qsizetype r = line.indexOf('R');
    if (r < 0)
        return false;
    const std::string_view text(line.constData(), line.size());
    int32_t forward = 0;
    // The prefix holds no "R", so r is at least 3. In "$$F12R-3" plus CR, r is 5 and cr is 8,
    // which gives "12" and "-3".
    if (!ParseIntegerField(text.substr(3, r - 3), forward))
        return false;
    const qsizetype cr = line.indexOf(kFrameTerminator);
    // A CR before the "R" leaves no reflected field at all.
    if (cr < 0 || cr <= r)
        return false;
    int32_t reflected = 0;
    if (!ParseIntegerField(text.substr(r + 1, cr - r - 1), reflected))
        return false;
    fwd = forward;
    ref = reflected;
    return true;
}

} // namespace merlow::link
