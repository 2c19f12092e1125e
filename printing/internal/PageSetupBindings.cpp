#include "printing/internal/PageSetupBindings.h"

#include "printing/PageSetupDialog.h"
#include "printing/internal/LengthBox.h"
#include "printing/internal/TitleEditor.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <type_traits>
#include <utility>

namespace merlow::printing {

void PageSetupBindings::Show(const ReportSettings& settings) {
    for (const auto& row : rows_)
        row->Show(settings);
}

void PageSetupBindings::Store(ReportSettings& settings) const {
    for (const auto& row : rows_)
        row->Store(settings);
}

namespace {

using Settings = ReportSettings;
using Table = PageSetupBindings;

// A setting is named by an accessor that works on a const and a non-const
// settings object alike:
//   [](auto& s) -> auto& { return s.PrinterPage.GrayShading; }
template <class Field> using FieldType = std::remove_cvref_t<decltype(std::declval<Field>()(std::declval<Settings&>()))>;

template <class Field> Table::Row<int> Choice(QComboBox* box, Field field) {
    return {[=](const Settings& s) { SelectChoice(box, int(field(s))); }, [=] { return ChosenValue(box); },
            [=](Settings& s, const int& v) { field(s) = FieldType<Field>(v); }};
}

template <class Field> Table::Row<bool> Check(QCheckBox* box, Field field) {
    return {[=](const Settings& s) { box->setChecked(field(s)); }, [=] { return box->isChecked(); },
            [=](Settings& s, const bool& v) { field(s) = v; }};
}

template <class Field> Table::Row<int> Number(QSpinBox* box, Field field) {
    return {[=](const Settings& s) { box->setValue(field(s)); }, [=] { return box->value(); },
            [=](Settings& s, const int& v) { field(s) = v; }};
}

template <class Field> Table::Row<int32_t> Length(LengthBox* box, Field field) {
    return {[=](const Settings& s) { box->SetLength(field(s)); }, [=] { return box->Length(); },
            [=](Settings& s, const int32_t& v) { field(s) = v; }};
}

// A title part's lines, one per line of the box; an empty box is no lines.
template <class Field> Table::Row<QString> Lines(QPlainTextEdit* edit, Field field) {
    return {[=](const Settings& s) { edit->setPlainText(field(s).join(QLatin1Char('\n'))); },
            [=] { return edit->toPlainText(); },
            [=](Settings& s, const QString& text) {
                field(s) = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
            }};
}

// The paper code and the size set each other (the dialog keeps them in
// step). Written back, a newly chosen paper goes in by its code, anything
// else by its size.
Table::Row<std::pair<int, QSize>> Paper(PageSetupControls& d) {
    return {[&d](const Settings& s) {
                const PageLayout& page = s.PrinterPage;
                if (d.Paper->findData(page.DMPaper()) < 0)
                    AddChoice(d.Paper, QStringLiteral("Paper code %1").arg(page.DMPaper()), page.DMPaper());
                SelectChoice(d.Paper, page.DMPaper());
                d.PaperWidth->SetLength(page.PageSize().width());
                d.PaperHeight->SetLength(page.PageSize().height());
            },
            [&d] { return std::pair{ChosenValue(d.Paper), QSize(d.PaperWidth->Length(), d.PaperHeight->Length())}; },
            [](Settings& s, const std::pair<int, QSize>& now) {
                // `s` still holds the paper shown at first.
                if (now.first != s.PrinterPage.DMPaper() && now.first != kPaperUser)
                    s.PrinterPage.SetDMPaper(now.first);
                else
                    s.PrinterPage.SetPageSize(now.second);
            }};
}

// One page header or footer: `title` and `shown` name its settings.
template <class Title, class Shown> void AddTitle(Table& table, TitleEditor* e, Title title, Shown shown) {
    table.Add(Check(e->Shown, shown));
    table.Add(Lines(e->Text[0], [=](auto& s) -> auto& { return title(s).LeftTitle; }));
    table.Add(Lines(e->Text[1], [=](auto& s) -> auto& { return title(s).CenterTitle; }));
    table.Add(Lines(e->Text[2], [=](auto& s) -> auto& { return title(s).RightTitle; }));
    table.Add(Choice(e->AlignY[0], [=](auto& s) -> auto& { return title(s).LeftTextAlignY; }));
    table.Add(Choice(e->AlignY[1], [=](auto& s) -> auto& { return title(s).CenterTextAlignY; }));
    table.Add(Choice(e->AlignY[2], [=](auto& s) -> auto& { return title(s).RightTextAlignY; }));
    table.Add(Table::Row<QString>{[=](const Settings& s) { e->FontName->setEditText(title(s).Font.Name); },
                                  [=] { return e->FontName->currentText(); },
                                  [=](Settings& s, const QString& name) { title(s).Font.Name = name; }});
    // The size in points; the stored pixel height stays unless the size changed.
    table.Add(Table::Row<int>{[=](const Settings& s) { e->FontSize->setValue(title(s).Font.Size()); },
                              [=] { return e->FontSize->value(); },
                              [=](Settings& s, const int& size) { title(s).Font.SetSize(size); }});
    table.Add(Table::Row<FontStyles>{
        [=](const Settings& s) {
            const FontStyles& style = title(s).Font.Style;
            e->Bold->setChecked(style.bold);
            e->Italic->setChecked(style.italic);
            e->Underline->setChecked(style.underline);
            e->StrikeOut->setChecked(style.strikeOut);
        },
        [=] {
            return FontStyles{e->Bold->isChecked(), e->Italic->isChecked(), e->Underline->isChecked(),
                              e->StrikeOut->isChecked()};
        },
        [=](Settings& s, const FontStyles& style) { title(s).Font.Style = style; }});
    table.Add(Table::Row<int32_t>{[=](const Settings& s) { e->SetColor(title(s).Font.Color); },
                                  [=] { return e->Color(); },
                                  [=](Settings& s, const int32_t& c) { title(s).Font.Color = c; }});
}

} // namespace

std::unique_ptr<PageSetupBindings> PageSetupTable(PageSetupControls& d) {
    auto table = std::make_unique<PageSetupBindings>();
    Table& t = *table;
    // Page
    t.Add(Paper(d));
    t.Add(Choice(d.Orientation, [](auto& s) -> auto& { return s.PrinterPage.Orientation; }));
    t.Add(Choice(d.Units, [](auto& s) -> auto& { return s.PrinterPage.Units; }));
    t.Add(Choice(d.Order, [](auto& s) -> auto& { return s.PrinterPage.Order; }));
    t.Add(Choice(d.NumberFormat, [](auto& s) -> auto& { return s.NumberFormat; }));
    t.Add(Choice(d.TitleMode, [](auto& s) -> auto& { return s.TitleMode; }));
    t.Add(Check(d.GrayShading, [](auto& s) -> auto& { return s.PrinterPage.GrayShading; }));
    t.Add(Check(d.ReverseTitles, [](auto& s) -> auto& { return s.PrinterPage.ReverseTitlesOnEvenPages; }));
    // Margins
    t.Add(Length(d.MarginLeft, [](auto& s) -> auto& { return s.PrinterPage.Margins.Left; }));
    t.Add(Length(d.MarginTop, [](auto& s) -> auto& { return s.PrinterPage.Margins.Top; }));
    t.Add(Length(d.MarginRight, [](auto& s) -> auto& { return s.PrinterPage.Margins.Right; }));
    t.Add(Length(d.MarginBottom, [](auto& s) -> auto& { return s.PrinterPage.Margins.Bottom; }));
    t.Add(Length(d.HeaderDistance, [](auto& s) -> auto& { return s.PrinterPage.Header; }));
    t.Add(Length(d.FooterDistance, [](auto& s) -> auto& { return s.PrinterPage.Footer; }));
    t.Add(Check(d.CenterH, [](auto& s) -> auto& { return s.PrinterPage.CenterOnPageH; }));
    t.Add(Check(d.CenterV, [](auto& s) -> auto& { return s.PrinterPage.CenterOnPageV; }));
    // Header, Footer
    AddTitle(t, d.Header, [](auto& s) -> auto& { return s.PrinterPage.PageHeader; },
             [](auto& s) -> auto& { return s.ShowPageHeader; });
    AddTitle(t, d.Footer, [](auto& s) -> auto& { return s.PrinterPage.PageFooter; },
             [](auto& s) -> auto& { return s.ShowPageFooter; });
    // Scaling
    t.Add(Table::Row<bool>{[&d](const Settings& s) {
                               d.Fit->setChecked(s.PrinterPage.Scale == ScaleMode::Fit);
                               d.Adjust->setChecked(s.PrinterPage.Scale != ScaleMode::Fit);
                           },
                           [&d] { return d.Fit->isChecked(); },
                           [](Settings& s, const bool& fit) {
                               s.PrinterPage.Scale = fit ? ScaleMode::Fit : ScaleMode::Adjust;
                           }});
    t.Add(Number(d.ScaleFactor, [](auto& s) -> auto& { return s.PrinterPage.ScaleFactor; }));
    t.Add(Number(d.FitWide, [](auto& s) -> auto& { return s.PrinterPage.FitToPagesByWide; }));
    t.Add(Number(d.FitTall, [](auto& s) -> auto& { return s.PrinterPage.FitToPagesByTall; }));
    t.Add(Check(d.ShrinkToWidth, [](auto& s) -> auto& { return s.ShrinkToPageWidth; }));
    return table;
}

} // namespace merlow::printing
