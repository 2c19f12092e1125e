#include "printing/PageSetupDialog.h"

#include "base/Messages.h"
#include "printing/internal/LengthBox.h"
#include "printing/internal/PageSetupBindings.h"
#include "printing/internal/TitleEditor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace merlow::printing {
namespace {

struct Paper {
    const char* name;
    int32_t code;
};
constexpr Paper kPapers[] = {{"Letter", kPaperLetter}, {"Legal", kPaperLegal}, {"A3", kPaperA3},
                             {"A4", kPaperA4},         {"A5", kPaperA5},       {"B5", kPaperB5}};

// Lengths of up to a metre for margins and distances, two for paper.
constexpr int32_t kMaxMargin = 1000000;
constexpr int32_t kMaxPaper = kMaxPaperSide;

QCheckBox* NewCheck(const QString& text, QWidget* parent) { return new QCheckBox(text, parent); }

QSpinBox* NewSpin(int minimum, int maximum, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    return box;
}

// "1 page wide", "2 pages wide".
void CountPages(QSpinBox* box, const char* way) {
    const auto suffix = [box, way](int count) {
        box->setSuffix(QStringLiteral(" %1 %2").arg(count == 1 ? "page" : "pages", QLatin1String(way)));
    };
    QObject::connect(box, &QSpinBox::valueChanged, box, suffix);
    suffix(box->value());
}

} // namespace

PageSetupDialog::PageSetupDialog(const ReportSettings& settings, const MessageHandler& messages,
                                 QWidget* parent)
    : QDialog(parent), settings_(settings), messages_(messages) {
    setObjectName(QStringLiteral("frmPageSetup"));
    setWindowTitle(QStringLiteral("Page setup"));
    Tabs = new QTabWidget(this);
    Tabs->addTab(BuildPageTab(), QStringLiteral("Page"));
    Tabs->addTab(BuildMarginsTab(), QStringLiteral("Margins"));
    Header = new TitleEditor(QStringLiteral("Print the page header"), this);
    Footer = new TitleEditor(QStringLiteral("Print the page footer"), this);
    Tabs->addTab(Header, QStringLiteral("Header"));
    Tabs->addTab(Footer, QStringLiteral("Footer"));
    Tabs->addTab(BuildScalingTab(), QStringLiteral("Scaling"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    layout->addWidget(buttons);

    bindings_ = PageSetupTable(*this);
    syncing_ = true; // the paper and its size are shown as they are, not from each other
    bindings_->Show(settings_);
    syncing_ = false;
    UnitsChosen();
    for (TitleEditor* title : {Header, Footer})
        title->SetSidesFixed(settings_.TitleSidesFixed);
    // The figures of the scaling mode not chosen are kept, but greyed.
    const auto enableFigures = [this] {
        ScaleFactor->setEnabled(Adjust->isChecked());
        FitWide->setEnabled(Fit->isChecked());
        FitTall->setEnabled(Fit->isChecked());
    };
    connect(Fit, &QRadioButton::toggled, this, enableFigures);
    enableFigures();
}

PageSetupDialog::~PageSetupDialog() = default;

ReportSettings PageSetupDialog::Result() const {
    ReportSettings result = settings_;
    bindings_->Store(result);
    return result;
}

void PageSetupDialog::done(int result) {
    if (result == Accepted) {
        if (const QString reason = NoPrintableAreaReason(Result().PrinterPage); !reason.isEmpty()) {
            messages_({kMessageTitle, QStringLiteral("Cannot use these page settings: ") + reason,
                       MessageIcon::Warning, MessageButtons::Ok});
            return;
        }
    }
    QDialog::done(result);
}

QWidget* PageSetupDialog::BuildPageTab() {
    auto* tab = new QWidget(this);
    auto* paper = new QGroupBox(QStringLiteral("Paper"), tab);
    auto* paperForm = new QFormLayout(paper);
    Paper = new QComboBox(paper);
    for (const auto& [name, code] : kPapers)
        AddChoice(Paper, QString::fromLatin1(name), code);
    AddChoice(Paper, QStringLiteral("Custom size"), kPaperUser);
    PaperWidth = new LengthBox(10000, kMaxPaper, paper);
    PaperHeight = new LengthBox(10000, kMaxPaper, paper);
    Orientation = new QComboBox(paper);
    AddChoice(Orientation, QStringLiteral("Portrait"), int(PageOrientation::Portrait));
    AddChoice(Orientation, QStringLiteral("Landscape"), int(PageOrientation::Landscape));
    paperForm->addRow(QStringLiteral("Size:"), Paper);
    paperForm->addRow(QStringLiteral("Width:"), PaperWidth);
    paperForm->addRow(QStringLiteral("Height:"), PaperHeight);
    paperForm->addRow(QStringLiteral("Orientation:"), Orientation);

    auto* report = new QGroupBox(QStringLiteral("Report"), tab);
    auto* reportForm = new QFormLayout(report);
    Units = new QComboBox(report);
    AddChoice(Units, QStringLiteral("Default (millimetres)"), int(MeasurementUnits::Default));
    AddChoice(Units, QStringLiteral("Inches"), int(MeasurementUnits::Inches));
    AddChoice(Units, QStringLiteral("Millimetres"), int(MeasurementUnits::Millimeters));
    Order = new QComboBox(report);
    AddChoice(Order, QStringLiteral("Over, then down"), int(PageOrder::OverThenDown));
    AddChoice(Order, QStringLiteral("Down, then over"), int(PageOrder::DownThenOver));
    NumberFormat = new QComboBox(report);
    AddChoice(NumberFormat, QStringLiteral("1, 2, 3"), int(PageNumberFormat::Numeral));
    AddChoice(NumberFormat, QStringLiteral("a, b, c"), int(PageNumberFormat::Chars));
    AddChoice(NumberFormat, QStringLiteral("A, B, C"), int(PageNumberFormat::UpperChars));
    AddChoice(NumberFormat, QStringLiteral("i, ii, iii"), int(PageNumberFormat::Roman));
    AddChoice(NumberFormat, QStringLiteral("I, II, III"), int(PageNumberFormat::UpperRoman));
    TitleMode = new QComboBox(report);
    AddChoice(TitleMode, QStringLiteral("None"), int(ReportTitleMode::None));
    AddChoice(TitleMode, QStringLiteral("On the first page"), int(ReportTitleMode::OnFirstPage));
    AddChoice(TitleMode, QStringLiteral("On every top page"), int(ReportTitleMode::OnEveryTopPage));
    GrayShading = NewCheck(QStringLiteral("Print in shades of grey"), report);
    ReverseTitles = NewCheck(QStringLiteral("Swap left and right titles on even pages"), report);
    reportForm->addRow(QStringLiteral("Units:"), Units);
    reportForm->addRow(QStringLiteral("Page order:"), Order);
    reportForm->addRow(QStringLiteral("Page numbers:"), NumberFormat);
    reportForm->addRow(QStringLiteral("Report title:"), TitleMode);
    reportForm->addRow(GrayShading);
    reportForm->addRow(ReverseTitles);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(paper);
    layout->addWidget(report);
    layout->addStretch(1);
    connect(Paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::PaperChosen);
    connect(PaperWidth, &LengthBox::LengthEdited, this, &PageSetupDialog::SizeEdited);
    connect(PaperHeight, &LengthBox::LengthEdited, this, &PageSetupDialog::SizeEdited);
    connect(Units, &QComboBox::currentIndexChanged, this, &PageSetupDialog::UnitsChosen);
    return tab;
}

QWidget* PageSetupDialog::BuildMarginsTab() {
    auto* tab = new QWidget(this);
    auto* form = new QFormLayout(tab);
    LengthBox** boxes[] = {&MarginLeft, &MarginTop, &MarginRight, &MarginBottom, &HeaderDistance, &FooterDistance};
    const char* labels[] = {"Left:", "Top:", "Right:", "Bottom:", "Header from the top edge:",
                            "Footer from the bottom edge:"};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        *boxes[i] = new LengthBox(0, kMaxMargin, tab);
        form->addRow(QString::fromLatin1(labels[i]), *boxes[i]);
    }
    CenterH = NewCheck(QStringLiteral("Centre horizontally on the page"), tab);
    CenterV = NewCheck(QStringLiteral("Centre vertically on the page"), tab);
    form->addRow(CenterH);
    form->addRow(CenterV);
    return tab;
}

QWidget* PageSetupDialog::BuildScalingTab() {
    auto* tab = new QWidget(this);
    auto* form = new QFormLayout(tab);
    Adjust = new QRadioButton(QStringLiteral("Adjust to"), tab);
    Fit = new QRadioButton(QStringLiteral("Fit to"), tab);
    auto* modes = new QButtonGroup(tab);
    modes->addButton(Adjust);
    modes->addButton(Fit);
    ScaleFactor = NewSpin(1, 1000, tab);
    ScaleFactor->setSuffix(QStringLiteral(" %"));
    FitWide = NewSpin(1, 999, tab);
    FitTall = NewSpin(1, 999, tab);
    CountPages(FitWide, "wide");
    CountPages(FitTall, "tall");
    ShrinkToWidth = NewCheck(QStringLiteral("Shrink to the page width"), tab);
    form->addRow(Adjust, ScaleFactor);
    form->addRow(Fit, FitWide);
    form->addRow(QString(), FitTall);
    form->addRow(ShrinkToWidth);
    return tab;
}

// A chosen paper brings its size, a typed size picks the paper of that size
// (or the custom entry).
void PageSetupDialog::PaperChosen() {
    const int code = ChosenValue(Paper);
    if (syncing_ || code == kPaperUser)
        return;
    PageLayout paper = settings_.PrinterPage;
    if (code != paper.DMPaper())
        paper.SetDMPaper(code);
    syncing_ = true;
    PaperWidth->SetLength(paper.PageSize().width());
    PaperHeight->SetLength(paper.PageSize().height());
    syncing_ = false;
}

void PageSetupDialog::SizeEdited() {
    if (syncing_)
        return;
    PageLayout paper = settings_.PrinterPage;
    const QSize size(PaperWidth->Length(), PaperHeight->Length());
    if (size != paper.PageSize())
        paper.SetPageSize(size);
    syncing_ = true;
    SelectChoice(Paper, Paper->findData(paper.DMPaper()) < 0 ? kPaperUser : paper.DMPaper());
    syncing_ = false;
}

void PageSetupDialog::UnitsChosen() {
    const auto units = MeasurementUnits(ChosenValue(Units));
    for (LengthBox* box : {PaperWidth, PaperHeight, MarginLeft, MarginTop, MarginRight, MarginBottom, HeaderDistance,
                           FooterDistance})
        box->SetUnits(units);
}

bool EditPageSetup(ReportSettings& settings, const MessageHandler& messages, QWidget* parent) {
    PageSetupDialog dialog(settings, messages, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Result();
    return true;
}

} // namespace merlow::printing
