/*
 * Writes page numbers in the chosen style and puts them into header and footer lines.
 * ReplacePageFields formats both the page and the total through FormatPageNumber, which keeps
 * numbers below 1 away from Letters and Roman, since those would return an empty text.
 */
#include "printing/internal/PageNumbers.h"

#include <array>
#include <utility>

namespace merlow::printing {
namespace {

QString Letters(int number) {
    // Spreadsheet column style: z is followed by aa.
    QString text;
    // There is no digit for zero, hence the n - 1 in both places. 28 gives b (27 % 26 = 1), then n
    // is 27 / 26 = 1 and gives a, so the text is ab.
    for (int n = number; n > 0; n = (n - 1) / 26)
        text.prepend(QChar('a' + (n - 1) % 26));
    return text;
}

QString Roman(int number) {
    // The values must stay in falling order with pairs such as cm and iv among them, because the
    // loop takes the largest that fits: 1994 becomes m, cm, xc, iv. Past 3999 the m simply
    // repeats.
    static constexpr std::array<std::pair<int, const char*>, 13> kDigits = {{{1000, "m"},
                                                                             {900, "cm"},
                                                                             {500, "d"},
                                                                             {400, "cd"},
                                                                             {100, "c"},
                                                                             {90, "xc"},
                                                                             {50, "l"},
                                                                             {40, "xl"},
                                                                             {10, "x"},
                                                                             {9, "ix"},
                                                                             {5, "v"},
                                                                             {4, "iv"},
                                                                             {1, "i"}}};
    QString text;
    for (const auto& [value, digits] : kDigits)
        for (; number >= value; number -= value)
            text += QLatin1String(digits);
    return text;
}

} // namespace

QString FormatPageNumber(int number, PageNumberFormat format) {
    if (number < 1)
        return QString::number(number);
    switch (format) {
    case PageNumberFormat::Chars:
        return Letters(number);
    case PageNumberFormat::UpperChars:
        return Letters(number).toUpper();
    case PageNumberFormat::Roman:
        return Roman(number);
    case PageNumberFormat::UpperRoman:
        return Roman(number).toUpper();
    // Numeral shares the return below with a value outside the enumeration.
    case PageNumberFormat::Numeral:
        break;
    }
    return QString::number(number);
}

// Works on its own copy of the line. With page 2 of 12 in the Roman style, "Page [Page #] of
// [Total Pages]" becomes "Page ii of xii"; a line without fields comes back unchanged.
QString ReplacePageFields(QString line, int page, int total, PageNumberFormat format) {
    line.replace(kPageNumberField, FormatPageNumber(page, format));
    line.replace(kTotalPagesField, FormatPageNumber(total, format));
    return line;
}

} // namespace merlow::printing
