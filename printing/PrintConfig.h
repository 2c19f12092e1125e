#pragma once
// The print settings' enumerations and font styles (their stored texts are
// declared with the profile, printing/PrintProfile.h).

#include <QString>

namespace merlow::printing {

enum class TextAlignY { Top, CenterY, Bottom };
enum class MeasurementUnits { Default, Inches, Millimeters };
enum class FontPitch { Default, Variable, Fixed };
enum class PageOrder { OverThenDown, DownThenOver };
enum class ScaleMode { Adjust, Fit };
enum class ReportTitleMode { None, OnFirstPage, OnEveryTopPage };
enum class PageOrientation { Portrait, Landscape };
enum class PageNumberFormat { Numeral, Chars, UpperChars, Roman, UpperRoman };

struct FontStyles {
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const FontStyles&) const = default;
};
// Each style whose capital letter occurs anywhere: "B", "I", "U", "S".
FontStyles FontStylesFromText(const QString& text);
// The letters of the styles present, in the order B, I, U, S.
QString FontStylesToText(const FontStyles& styles);

} // namespace merlow::printing
