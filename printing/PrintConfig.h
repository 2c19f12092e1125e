#pragma once
// The stored texts of the print settings' enumerations and font styles.
// Reading matches a text exactly (letter case counts) and falls back to the
// table's fallback; writing a value without a row writes the fallback's text.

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

TextAlignY TextAlignYFromText(const QString& text);
QString TextAlignYToText(TextAlignY value);
MeasurementUnits MeasurementUnitsFromText(const QString& text);
QString MeasurementUnitsToText(MeasurementUnits value);
FontPitch FontPitchFromText(const QString& text);
QString FontPitchToText(FontPitch value);
PageOrder PageOrderFromText(const QString& text);
QString PageOrderToText(PageOrder value);
ScaleMode ScaleModeFromText(const QString& text);
QString ScaleModeToText(ScaleMode value);
ReportTitleMode ReportTitleModeFromText(const QString& text);
QString ReportTitleModeToText(ReportTitleMode value);
PageOrientation OrientationFromText(const QString& text);
QString OrientationToText(PageOrientation value);
PageNumberFormat PageNumberFormatFromText(const QString& text);
QString PageNumberFormatToText(PageNumberFormat value);

struct FontStyles {
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const FontStyles&) const = default;
};
// Each style whose capital letter occurs anywhere: "B", "I", "U", "S".
FontStyles FontStylesFromText(const QString& text);
// The letters of the styles present, in the order B, I, U, S.
QString FontStylesToText(const FontStyles& styles);

struct ReportSettings;
struct PrintSettings;
// Sets the report's page and report settings from a stored print profile,
// in the stored order (later settings override earlier ones where they meet).
void ApplyPrintSettings(const PrintSettings& print, ReportSettings& printer);
// Reads the same settings back from the report into a print profile.
void CapturePrintSettings(const ReportSettings& printer, PrintSettings& print);

} // namespace merlow::printing
