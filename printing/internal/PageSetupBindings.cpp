// The page setup's controls shown from the settings, bound for the write
// back, and kept in step with one another (paper and size, units).
#include "summary/UfrmPageSetup.h"

#include <QRadioButton>

#include <utility>

namespace merlow {

void TfrmPageSetup::LoadPage() {
    const TPrintReportSettings& s = settings_;
    BindPaper();
    BindChoice(bindings_, s, Orientation, [](auto& t) -> auto& { return t.PrinterPage.Orientation; });
    BindChoice(bindings_, s, Units, [](auto& t) -> auto& { return t.PrinterPage.Units; });
    BindChoice(bindings_, s, Order, [](auto& t) -> auto& { return t.PrinterPage.Order; });
    BindChoice(bindings_, s, NumberFormat, [](auto& t) -> auto& { return t.NumberFormat; });
    BindChoice(bindings_, s, TitleMode, [](auto& t) -> auto& { return t.TitleMode; });
    BindCheck(bindings_, s, GrayShading, [](auto& t) -> auto& { return t.PrinterPage.GrayShading; });
    BindCheck(bindings_, s, ReverseTitles, [](auto& t) -> auto& { return t.PrinterPage.ReverseTitlesOnEvenPages; });
}

// The paper code and the size set each other: a chosen paper brings its
// size, a typed size picks the paper of that size (or the custom entry).
// Written back, a newly chosen paper goes in by its code, anything else by
// its size.
void TfrmPageSetup::BindPaper() {
    const TPrinterPage& page = settings_.PrinterPage;
    if (Paper->findData(page.DMPaper()) < 0)
        AddChoice(Paper, QStringLiteral("Paper code %1").arg(page.DMPaper()), page.DMPaper());
    syncing_ = true;
    SelectChoice(Paper, page.DMPaper());
    PaperWidth->SetLength(page.PageSize().width());
    PaperHeight->SetLength(page.PageSize().height());
    syncing_ = false;
    bindings_.Keep(
        [this] { return std::pair{ChosenValue(Paper), QSize(PaperWidth->Length(), PaperHeight->Length())}; },
        [code = page.DMPaper()](TPrintReportSettings& t, const std::pair<int, QSize>& now) {
            if (now.first != code && now.first != kPaperUser)
                t.PrinterPage.SetDMPaper(now.first);
            else
                t.PrinterPage.SetPageSize(now.second);
        });
}

void TfrmPageSetup::PaperChosen() {
    const int code = ChosenValue(Paper);
    if (syncing_ || code == kPaperUser)
        return;
    TPrinterPage paper = settings_.PrinterPage;
    if (code != paper.DMPaper())
        paper.SetDMPaper(code);
    syncing_ = true;
    PaperWidth->SetLength(paper.PageSize().width());
    PaperHeight->SetLength(paper.PageSize().height());
    syncing_ = false;
}

void TfrmPageSetup::SizeEdited() {
    if (syncing_)
        return;
    TPrinterPage paper = settings_.PrinterPage;
    const QSize size(PaperWidth->Length(), PaperHeight->Length());
    if (size != paper.PageSize())
        paper.SetPageSize(size);
    syncing_ = true;
    SelectChoice(Paper, Paper->findData(paper.DMPaper()) < 0 ? kPaperUser : paper.DMPaper());
    syncing_ = false;
}

void TfrmPageSetup::UnitsChosen() {
    const auto units = MeasurementUnits(ChosenValue(Units));
    for (TLengthBox* box : {PaperWidth, PaperHeight, MarginLeft, MarginTop, MarginRight, MarginBottom, HeaderDistance,
                            FooterDistance})
        box->SetUnits(units);
}

void TfrmPageSetup::LoadMargins() {
    const TPrintReportSettings& s = settings_;
    BindLength(bindings_, s, MarginLeft, [](auto& t) -> auto& { return t.PrinterPage.Margins.Left; });
    BindLength(bindings_, s, MarginTop, [](auto& t) -> auto& { return t.PrinterPage.Margins.Top; });
    BindLength(bindings_, s, MarginRight, [](auto& t) -> auto& { return t.PrinterPage.Margins.Right; });
    BindLength(bindings_, s, MarginBottom, [](auto& t) -> auto& { return t.PrinterPage.Margins.Bottom; });
    BindLength(bindings_, s, HeaderDistance, [](auto& t) -> auto& { return t.PrinterPage.Header; });
    BindLength(bindings_, s, FooterDistance, [](auto& t) -> auto& { return t.PrinterPage.Footer; });
    BindCheck(bindings_, s, CenterH, [](auto& t) -> auto& { return t.PrinterPage.CenterOnPageH; });
    BindCheck(bindings_, s, CenterV, [](auto& t) -> auto& { return t.PrinterPage.CenterOnPageV; });
    UnitsChosen();
}

void TfrmPageSetup::LoadScaling() {
    const TPrintReportSettings& s = settings_;
    Fit->setChecked(s.PrinterPage.Scale == ScaleMode::Fit);
    Adjust->setChecked(s.PrinterPage.Scale != ScaleMode::Fit);
    bindings_.Keep([this] { return Fit->isChecked(); },
                   [](TPrintReportSettings& t, bool fit) { t.PrinterPage.Scale = fit ? ScaleMode::Fit : ScaleMode::Adjust; });
    // The figures of the mode not chosen are kept, but greyed.
    const auto enableFigures = [this] {
        ScaleFactor->setEnabled(Adjust->isChecked());
        FitWide->setEnabled(Fit->isChecked());
        FitTall->setEnabled(Fit->isChecked());
    };
    connect(Fit, &QRadioButton::toggled, this, enableFigures);
    enableFigures();
    BindNumber(bindings_, s, ScaleFactor, [](auto& t) -> auto& { return t.PrinterPage.ScaleFactor; });
    BindNumber(bindings_, s, FitWide, [](auto& t) -> auto& { return t.PrinterPage.FitToPagesByWide; });
    BindNumber(bindings_, s, FitTall, [](auto& t) -> auto& { return t.PrinterPage.FitToPagesByTall; });
    BindCheck(bindings_, s, ShrinkToWidth, [](auto& t) -> auto& { return t.ShrinkToPageWidth; });
}

bool EditPageSetup(TPrintReportSettings& settings, QWidget* parent) {
    TfrmPageSetup dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Result();
    return true;
}

} // namespace merlow
