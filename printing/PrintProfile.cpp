/*
 * Builds the table that ties a report's settings to their stored texts, and does the loading of
 * defaults, the copying and the lookup by walking it. Small factory templates each make one kind
 * of entry: a `text` function that reads the setting as text and a `take` function that parses a
 * text and sets it. MakeValues strings the entries together in an order that matters, because some
 * setters change a value that an earlier entry has set. The table is built once and shared by the
 * functions at the end, so a new setting needs just one new entry here.
 */
#include "printing/PrintProfile.h"

#include "base/DecimalText.h"

#include <utility>

namespace merlow::printing {
namespace {

using R = ReportSettings;
using settings::ValueKind;

// A value of the enumeration E, its stored text and what the page setup
// shows for it.
template <class E> struct Named {
    E value;
    // Kept as a bare pointer, and copied with the table into functions that live as long as the
    // entry, so it has to point to a string literal or something equally lasting.
    const char* text;
    const char* label;
};

// Fills in what the kinds of entry have in common; the caller still has to set `text` and `take`.
// The preset is set for every entry made here, which DefaultPrintProfile relies on when it
// dereferences it. An empty `shownBy` marks a value for which no control is named, such as the
// font's height.
PrintValue Value(const QString& name, ValueKind kind, const char* preset, const char* shownBy) {
    PrintValue value;
    value.name = name;
    value.kind = kind;
    value.preset = QString::fromLatin1(preset);
    value.shownBy = QString::fromLatin1(shownBy);
    return value;
}

// A whole number read with `get` and set with `set` (which may set more than
// the one field, as the paper code sets the size).
template <class Get, class Set>
PrintValue NumberVia(const QString& name, const char* preset, Get get, Set set, const char* shownBy = "") {
    PrintValue value = Value(name, ValueKind::Integer, preset, shownBy);
    value.text = [get](const R& r) { return QString::number(get(r)); };
    // A text that is no decimal number leaves the report untouched and returns false, so the
    // caller can tell that nothing was set.
    value.take = [set](R& r, const QString& text) {
        const std::optional<int32_t> number = ParseDecimal(text);
        if (number)
            set(r, *number);
        return number.has_value();
    };
    return value;
}

// `field` reaches the setting in a const and a non-const report alike:
//   [](auto& r) -> auto& { return r.PrinterPage.GrayShading; }
template <class Field> PrintValue Number(const QString& name, const char* preset, Field field, const char* shownBy = "") {
    // One accessor serves both ways: called with a const report it yields a value to read, with a
    // non-const one a reference to assign to. That is why the accessors are generic and return
    // `auto&`.
    return NumberVia(
        name, preset, [field](const R& r) { return field(r); }, [field](R& r, int32_t v) { field(r) = v; }, shownBy);
}

// Yes or no, stored as 1 or 0; any other whole number is yes.
template <class Field> PrintValue Flag(const QString& name, const char* preset, Field field, const char* shownBy = "") {
    PrintValue value = Value(name, ValueKind::Flag, preset, shownBy);
    // Writing normalises the value: a stored 2 is read as yes and written back as 1.
    value.text = [field](const R& r) { return QString::number(field(r) ? 1 : 0); };
    value.take = [field](R& r, const QString& text) {
        const std::optional<int32_t> number = ParseDecimal(text);
        if (number)
            field(r) = *number != 0;
        return number.has_value();
    };
    return value;
}

template <class Field> PrintValue Text(const QString& name, const char* preset, Field field, const char* shownBy = "") {
    PrintValue value = Value(name, ValueKind::Text, preset, shownBy);
    value.text = [field](const R& r) { return field(r); };
    // Any text is accepted as it stands, an empty one included, so this never reports a failure.
    value.take = [field](R& r, const QString& text) {
        field(r) = text;
        return true;
    };
    return value;
}

// Each style whose letter occurs; no text is refused.
template <class Field> PrintValue Style(const QString& name, const char* preset, Field field, const char* shownBy) {
    PrintValue value = Value(name, ValueKind::Text, preset, shownBy);
    value.text = [field](const R& r) { return FontStylesToText(field(r)); };
    // The whole set is replaced, so a style set earlier does not survive a text that lacks its
    // letter.
    value.take = [field](R& r, const QString& text) {
        field(r) = FontStylesFromText(text);
        return true;
    };
    return value;
}

// One of the texts of `table`, matched exactly; any other text takes the
// fallback, and a value without a row is stored as the fallback's text.
template <class E, class Field>
PrintValue Enumeration(const QString& name, const char* preset, Field field, std::vector<Named<E>> table, E fallback,
                       const char* shownBy = "") {
    // The rows also become the entry's choices, in table order, as pairs of stored text and label.
    PrintValue value = Value(name, ValueKind::Text, preset, shownBy);
    for (const Named<E>& row : table)
        value.choices.emplace_back(QString::fromLatin1(row.text), QString::fromLatin1(row.label));
    // An empty result means that no row has the value, so a row must not have an empty text, and
    // the fallback must have a row of its own. The table is captured by copy because the parameter
    // is gone once the entry is in use.
    const auto textOf = [table](E wanted) {
        for (const Named<E>& row : table)
            if (row.value == wanted)
                return QString::fromLatin1(row.text);
        return QString();
    };
    value.text = [field, textOf, fallback](const R& r) {
        const QString text = textOf(field(r));
        return text.isEmpty() ? textOf(fallback) : text;
    };
    value.take = [field, table, fallback](R& r, const QString& text) {
        // Set first, so that a text without a row replaces whatever the report held before. The
        // result is true even then: for an enumeration a text is never refused, only mapped to the
        // fallback.
        field(r) = fallback;
        for (const Named<E>& row : table)
            if (text == QLatin1String(row.text))
                field(r) = row.value;
        return true;
    };
    return value;
}

const std::vector<Named<TextAlignY>> kAlign = {
    {TextAlignY::Top, "taTop", "Top"}, {TextAlignY::CenterY, "taCenterY", "Centre"}, {TextAlignY::Bottom, "taBottom", "Bottom"}};

// The ten values of a page header or footer: `part` is "Header" or
// "Footer", `title` reaches it.
template <class Title>
void AddTitle(std::vector<PrintValue>& values, const QString& part, const char* align, const char* font,
              const char* style, Title title) {
    // Stored names start with "Page" and control names do not: for the header's font size the
    // entry is "PageHeaderFontSize" and its control is "HeaderFontSize".
    const QString stored = QStringLiteral("Page") + part;
    const auto control = [&part](const char* what) { return (part + QLatin1String(what)).toLatin1(); };
    // The control names are built at run time, while the factories take plain character pointers.
    // These arrays own the characters until the entries have made their own QString copies.
    const QByteArray centre = control("CentreAlign"), left = control("LeftAlign"), right = control("RightAlign");
    const QByteArray name = control("FontName"), size = control("FontSize"), styles = control("FontStyle"),
                     color = control("FontColor");
    // Derives the font from the title accessor and passes constness through, so it serves readers
    // and setters alike.
    const auto fontOf = [title](auto& r) -> auto& { return title(r).Font; };
    // The fallback is the centre for all three parts, whereas the preset is the caller's `align`.
    // A misspelt alignment in the header therefore gives the centre, and the default gives the
    // top.
    values.push_back(Enumeration(stored + "CenterTextAlignY", align,
                                 [title](auto& r) -> auto& { return title(r).CenterTextAlignY; }, kAlign,
                                 TextAlignY::CenterY, centre.constData()));
    values.push_back(Enumeration(stored + "LeftTextAlignY", align,
                                 [title](auto& r) -> auto& { return title(r).LeftTextAlignY; }, kAlign,
                                 TextAlignY::CenterY, left.constData()));
    values.push_back(Enumeration(stored + "RightTextAlignY", align,
                                 [title](auto& r) -> auto& { return title(r).RightTextAlignY; }, kAlign,
                                 TextAlignY::CenterY, right.constData()));
    // The charset is stored as its low 8 bits.
    values.push_back(NumberVia(
        stored + "FontCharset", "1", [fontOf](const R& r) { return fontOf(r).Charset & 0xFF; },
        [fontOf](R& r, int32_t v) { fontOf(r).Charset = v; }));
    values.push_back(Number(stored + "FontColor", "0", [fontOf](auto& r) -> auto& { return fontOf(r).Color; },
                            color.constData()));
    // Has to stay before the font size. Both set the same underlying value, so with both stored
    // the size, taken later, decides. The presets agree with each other: 8 points at 96 pixels per
    // inch are 8 * 96 / 72 = 10.67, about 11 pixels.
    values.push_back(NumberVia(
        stored + "FontHeight", "-11", [fontOf](const R& r) { return fontOf(r).Height(); },
        [fontOf](R& r, int32_t v) { fontOf(r).SetHeight(v); }));
    values.push_back(Text(stored + "FontName", font, [fontOf](auto& r) -> auto& { return fontOf(r).Name; },
                          name.constData()));
    values.push_back(Enumeration(stored + "Pitch", "fpDefault", [fontOf](auto& r) -> auto& { return fontOf(r).Pitch; },
                                 std::vector<Named<FontPitch>>{{FontPitch::Default, "fpDefault", "Default"},
                                                               {FontPitch::Variable, "fpVariable", "Variable"},
                                                               {FontPitch::Fixed, "fpFixed", "Fixed"}},
                                 FontPitch::Default));
    // Goes through the setter rather than a field because the font keeps no size of its own, just
    // the height.
    values.push_back(NumberVia(
        stored + "FontSize", "8", [fontOf](const R& r) { return fontOf(r).Size(); },
        [fontOf](R& r, int32_t v) { fontOf(r).SetSize(v); }, size.constData()));
    values.push_back(Style(stored + "FontStyle", style, [fontOf](auto& r) -> auto& { return fontOf(r).Style; },
                           styles.constData()));
}

std::vector<PrintValue> MakeValues() {
    std::vector<PrintValue> v;
    const auto page = [](auto& r) -> auto& { return r.PrinterPage; };
    v.push_back(Flag("CenterOnPageH", "0", [page](auto& r) -> auto& { return page(r).CenterOnPageH; }, "CenterH"));
    v.push_back(Flag("CenterOnPageV", "0", [page](auto& r) -> auto& { return page(r).CenterOnPageV; }, "CenterV"));
    // Has to stay before the page width and height: setting the code replaces both sides, so taken
    // after them it would discard a stored custom size.
    PrintValue paper = NumberVia(
        "DMPaper", "9", [](const R& r) { return r.PrinterPage.DMPaper(); },
        [](R& r, int32_t code) { r.PrinterPage.SetDMPaper(code); }, "Paper");
    // These are the papers offered by name, not a limit: `take` passes any whole number on to
    // SetDMPaper. The codes are turned into text in the form in which the value is stored, so A4
    // is the choice "9".
    for (const auto& [code, label] : {std::pair{kPaperLetter, "Letter"}, {kPaperLegal, "Legal"}, {kPaperA3, "A3"},
                                      {kPaperA4, "A4"}, {kPaperA5, "A5"}, {kPaperB5, "B5"}, {kPaperUser, "Custom size"}})
        paper.choices.emplace_back(QString::number(code), QString::fromLatin1(label));
    v.push_back(std::move(paper));
    v.push_back(Number("FitToPagesByTall", "1", [page](auto& r) -> auto& { return page(r).FitToPagesByTall; }, "FitTall"));
    v.push_back(Number("FitToPagesByWide", "1", [page](auto& r) -> auto& { return page(r).FitToPagesByWide; }, "FitWide"));
    v.push_back(Number("Footer", "6350", [page](auto& r) -> auto& { return page(r).Footer; }, "FooterDistance"));
    v.push_back(Flag("GrayShading", "0", [page](auto& r) -> auto& { return page(r).GrayShading; }, "GrayShading"));
    v.push_back(Number("Header", "6100", [page](auto& r) -> auto& { return page(r).Header; }, "HeaderDistance"));
    v.push_back(Number("MarginsBottom", "12700", [page](auto& r) -> auto& { return page(r).Margins.Bottom; }, "MarginBottom"));
    v.push_back(Number("MarginsLeft", "21400", [page](auto& r) -> auto& { return page(r).Margins.Left; }, "MarginLeft"));
    v.push_back(Number("MarginsRight", "12700", [page](auto& r) -> auto& { return page(r).Margins.Right; }, "MarginRight"));
    v.push_back(Number("MarginsTop", "18300", [page](auto& r) -> auto& { return page(r).Margins.Top; }, "MarginTop"));
    v.push_back(Enumeration("MeasurementUnits", "muDefault", [page](auto& r) -> auto& { return page(r).Units; },
                            std::vector<Named<MeasurementUnits>>{
                                {MeasurementUnits::Default, "muDefault", "Default (millimetres)"},
                                {MeasurementUnits::Inches, "muInches", "Inches"},
                                {MeasurementUnits::Millimeters, "muMillimeters", "Millimetres"}},
                            MeasurementUnits::Default, "Units"));
    // The footer's presets differ from the initial values of the members, which are Arial and top
    // alignment; the header's differ in the style.
    AddTitle(v, QStringLiteral("Footer"), "taBottom", "Times New Roman", "",
             [page](auto& r) -> auto& { return page(r).PageFooter; });
    AddTitle(v, QStringLiteral("Header"), "taTop", "Arial", "B",
             [page](auto& r) -> auto& { return page(r).PageHeader; });
    v.push_back(Enumeration("PageOrder", "poOverThenDown", [page](auto& r) -> auto& { return page(r).Order; },
                            std::vector<Named<PageOrder>>{{PageOrder::OverThenDown, "poOverThenDown", "Over, then down"},
                                                          {PageOrder::DownThenOver, "poDownThenOver", "Down, then over"}},
                            PageOrder::OverThenDown, "Order"));
    // Each side is set together with the other side's current value, so a new size passes through
    // a mixed one. Loading 148000 by 210000 over A4 gives 148000 by 297000 after this entry, a
    // custom size, and A5 after the next. The paper code thus ends up following the size, whatever
    // code was stored.
    v.push_back(NumberVia(
        "PageSizeX", "210000", [](const R& r) { return r.PrinterPage.PageSize().width(); },
        [](R& r, int32_t x) { r.PrinterPage.SetPageSize(QSize(x, r.PrinterPage.PageSize().height())); }, "PaperWidth"));
    v.push_back(NumberVia(
        "PageSizeY", "297000", [](const R& r) { return r.PrinterPage.PageSize().height(); },
        [](R& r, int32_t y) { r.PrinterPage.SetPageSize(QSize(r.PrinterPage.PageSize().width(), y)); }, "PaperHeight"));
    v.push_back(Flag("ReverseTitlesOnEvenPages", "0",
                     [page](auto& r) -> auto& { return page(r).ReverseTitlesOnEvenPages; }, "ReverseTitles"));
    // Preset and fallback differ: the default prints the title on the first page, an unknown text
    // prints none.
    v.push_back(Enumeration("ReportTitleMode", "tmOnFirstPage", [](auto& r) -> auto& { return r.TitleMode; },
                            std::vector<Named<ReportTitleMode>>{
                                {ReportTitleMode::None, "tmNone", "None"},
                                {ReportTitleMode::OnFirstPage, "tmOnFirstPage", "On the first page"},
                                {ReportTitleMode::OnEveryTopPage, "tmOnEveryTopPage", "On every top page"}},
                            ReportTitleMode::None, "TitleMode"));
    v.push_back(Number("ScaleFactor", "100", [page](auto& r) -> auto& { return page(r).ScaleFactor; }, "ScaleFactor"));
    // An unknown text does not lead to the preset here either. The default is Fit, but a stored
    // "smfit" matches no row and gives Adjust, which scales by the factor of the entry above.
    v.push_back(Enumeration("ScaleMode", "smFit", [page](auto& r) -> auto& { return page(r).Scale; },
                            std::vector<Named<ScaleMode>>{{ScaleMode::Adjust, "smAdjust", "Adjust to"},
                                                          {ScaleMode::Fit, "smFit", "Fit to"}},
                            ScaleMode::Adjust, "Scale"));
    v.push_back(Flag("ShowPageFooter", "1", [](auto& r) -> auto& { return r.ShowPageFooter; }, "FooterShown"));
    v.push_back(Flag("ShowPageHeader", "0", [](auto& r) -> auto& { return r.ShowPageHeader; }, "HeaderShown"));
    v.push_back(Flag("ShrinkToPageWidth", "1", [](auto& r) -> auto& { return r.ShrinkToPageWidth; }, "ShrinkToWidth"));
    v.push_back(Enumeration("Orientation", "poPortrait", [page](auto& r) -> auto& { return page(r).Orientation; },
                            std::vector<Named<PageOrientation>>{{PageOrientation::Portrait, "poPortrait", "Portrait"},
                                                                {PageOrientation::Landscape, "poLandscape", "Landscape"}},
                            PageOrientation::Portrait, "Orientation"));
    v.push_back(Enumeration("PageNumberFormat", "pnfNumeral", [](auto& r) -> auto& { return r.NumberFormat; },
                            std::vector<Named<PageNumberFormat>>{
                                {PageNumberFormat::Numeral, "pnfNumeral", "1, 2, 3"},
                                {PageNumberFormat::Chars, "pnfChars", "a, b, c"},
                                {PageNumberFormat::UpperChars, "pnfUpperChars", "A, B, C"},
                                {PageNumberFormat::Roman, "pnfRoman", "i, ii, iii"},
                                {PageNumberFormat::UpperRoman, "pnfUpperRoman", "I, II, III"}},
                            PageNumberFormat::Numeral, "NumberFormat"));
    return v;
}

} // namespace

// Built at the first call and never changed afterwards, so references and pointers to entries stay
// valid while the program runs.
const std::vector<PrintValue>& PrintProfileValues() {
    static const std::vector<PrintValue> values = MakeValues();
    return values;
}

const settings::Section<ReportSettings>& SummaryPrintSection() {
    static const settings::Section<ReportSettings> section{QStringLiteral("DxSummaryPrinting"), PrintProfileValues()};
    return section;
}

ReportSettings DefaultPrintProfile() {
    ReportSettings settings;
    // Starts from a fresh report and takes each preset as if it had been stored, so the result can
    // differ from a plain ReportSettings: the footer font becomes Times New Roman. Settings
    // without an entry, such as the report title, keep their initial values.
    for (const PrintValue& value : PrintProfileValues())
        value.take(settings, *value.preset);
    return settings;
}

void CopyPrintProfile(const ReportSettings& from, ReportSettings& to) {
    // Values travel as their stored text, so the copy ends up as a save followed by a load would
    // leave it: a charset of 300 arrives as 300 & 0xFF = 44. Going through the setters in table
    // order also keeps paper code and size, and font height and size, in step.
    for (const PrintValue& value : PrintProfileValues())
        value.take(to, value.text(from));
}

// Compares names exactly, letter case included. The result points into the shared table, so the
// caller must not delete it and has to test for null.
const PrintValue* FindPrintValue(const QString& name) {
    for (const PrintValue& value : PrintProfileValues())
        if (value.name == name)
            return &value;
    return nullptr;
}

} // namespace merlow::printing
