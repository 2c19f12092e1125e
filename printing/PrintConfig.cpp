#include "printing/PrintConfig.h"

#include <initializer_list>
#include <utility>

namespace merlow::printing {
namespace {

template <typename E> using Table = std::initializer_list<std::pair<E, const char*>>;

template <typename E> E FromText(const QString& text, Table<E> table, E fallback) {
    for (const auto& [value, name] : table)
        if (text == QLatin1String(name))
            return value;
    return fallback;
}

template <typename E> QString ToText(E value, Table<E> table, E fallback) {
    for (const auto& [v, name] : table)
        if (v == value)
            return QLatin1String(name);
    return ToText(fallback, table, fallback);
}

const Table<TextAlignY> kAlign = {
    {TextAlignY::Top, "taTop"}, {TextAlignY::CenterY, "taCenterY"}, {TextAlignY::Bottom, "taBottom"}};
const Table<MeasurementUnits> kUnits = {{MeasurementUnits::Default, "muDefault"},
                                        {MeasurementUnits::Inches, "muInches"},
                                        {MeasurementUnits::Millimeters, "muMillimeters"}};
const Table<FontPitch> kPitch = {
    {FontPitch::Default, "fpDefault"}, {FontPitch::Variable, "fpVariable"}, {FontPitch::Fixed, "fpFixed"}};
const Table<PageOrder> kOrder = {{PageOrder::OverThenDown, "poOverThenDown"},
                                 {PageOrder::DownThenOver, "poDownThenOver"}};
const Table<ScaleMode> kScale = {{ScaleMode::Adjust, "smAdjust"}, {ScaleMode::Fit, "smFit"}};
const Table<ReportTitleMode> kTitle = {{ReportTitleMode::None, "tmNone"},
                                       {ReportTitleMode::OnFirstPage, "tmOnFirstPage"},
                                       {ReportTitleMode::OnEveryTopPage, "tmOnEveryTopPage"}};
const Table<PageOrientation> kOrientation = {{PageOrientation::Portrait, "poPortrait"},
                                             {PageOrientation::Landscape, "poLandscape"}};
const Table<PageNumberFormat> kNumbers = {{PageNumberFormat::Numeral, "pnfNumeral"},
                                          {PageNumberFormat::Chars, "pnfChars"},
                                          {PageNumberFormat::UpperChars, "pnfUpperChars"},
                                          {PageNumberFormat::Roman, "pnfRoman"},
                                          {PageNumberFormat::UpperRoman, "pnfUpperRoman"}};

} // namespace

// clang-format off
TextAlignY TextAlignYFromText(const QString& t) { return FromText(t, kAlign, TextAlignY::CenterY); }
QString TextAlignYToText(TextAlignY v) { return ToText(v, kAlign, TextAlignY::CenterY); }
MeasurementUnits MeasurementUnitsFromText(const QString& t) { return FromText(t, kUnits, MeasurementUnits::Default); }
QString MeasurementUnitsToText(MeasurementUnits v) { return ToText(v, kUnits, MeasurementUnits::Default); }
FontPitch FontPitchFromText(const QString& t) { return FromText(t, kPitch, FontPitch::Default); }
QString FontPitchToText(FontPitch v) { return ToText(v, kPitch, FontPitch::Default); }
PageOrder PageOrderFromText(const QString& t) { return FromText(t, kOrder, PageOrder::OverThenDown); }
QString PageOrderToText(PageOrder v) { return ToText(v, kOrder, PageOrder::OverThenDown); }
ScaleMode ScaleModeFromText(const QString& t) { return FromText(t, kScale, ScaleMode::Adjust); }
QString ScaleModeToText(ScaleMode v) { return ToText(v, kScale, ScaleMode::Adjust); }
ReportTitleMode ReportTitleModeFromText(const QString& t) { return FromText(t, kTitle, ReportTitleMode::None); }
QString ReportTitleModeToText(ReportTitleMode v) { return ToText(v, kTitle, ReportTitleMode::None); }
PageOrientation OrientationFromText(const QString& t) { return FromText(t, kOrientation, PageOrientation::Portrait); }
QString OrientationToText(PageOrientation v) { return ToText(v, kOrientation, PageOrientation::Portrait); }
PageNumberFormat PageNumberFormatFromText(const QString& t) { return FromText(t, kNumbers, PageNumberFormat::Numeral); }
QString PageNumberFormatToText(PageNumberFormat v) { return ToText(v, kNumbers, PageNumberFormat::Numeral); }
// clang-format on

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
