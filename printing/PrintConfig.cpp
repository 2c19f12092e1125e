/*
 * Converts font styles to letters and back; reading ignores order, repeats and other characters,
 * so "UB" is written back as "BU".
 */
#include "printing/PrintConfig.h"

namespace merlow::printing {

FontStyles FontStylesFromText(const QString& text) {
    return {text.contains('B'), text.contains('I'), text.contains('U'), text.contains('S')};
}

QString FontStylesToText(const FontStyles& s) {
    QString text;
    if (s.bold)
        text += 'B';
    if (s.italic)
        text += 'I';
    if (s.underline)
        text += 'U';
    if (s.strikeOut)
        text += 'S';
    return text;
}

} // namespace merlow::printing
