/*
 * Shows a report's page settings on tabs, lets the user change them and hands back an altered
 * copy. The constructor builds the controls, names them, fills their choices and only then binds
 * them to the settings through one table; Result writes the controls through the same table into a
 * fresh copy. PaperChosen and SizeEdited keep the paper entry and the two size boxes in step, and
 * share syncing_ so that neither answers a change made by the other. EditPageSetup runs the dialog
 * and alters the caller's settings only after an accepted close, which done allows only for a
 * printable page.
 */
#include "printing/PageSetupDialog.h"

#include "base/Messages.h"
#include "printing/PrintProfile.h"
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

// Lengths of up to a metre for margins and distances, two for paper.
constexpr int32_t kMaxMargin = 1000000;
// The same limit that NoPrintableAreaReason sets for a side, so the boxes and the check on OK
// agree.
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
    // The box is also the context of the connection, so the connection ends with it and the
    // captured pointer is not used afterwards.
    QObject::connect(box, &QSpinBox::valueChanged, box, suffix);
    // valueChanged is not sent for the value a box already has, so the first suffix is set by
    // hand. A range starting at 1 lifts a new box from 0 to 1, which gives " page wide".
    suffix(box->value());
}

} // namespace

PageSetupDialog::PageSetupDialog(const ReportSettings& settings, const MessageHandler& messages,
                                 QWidget* parent)
    : QDialog(parent), settings_(settings), messages_(messages) {
    setObjectName(QStringLiteral("frmPageSetup"));
    setWindowTitle(QStringLiteral("Page setup"));
    c_.Tabs = new QTabWidget(this);
    c_.Tabs->addTab(BuildPageTab(), QStringLiteral("Page"));
    c_.Tabs->addTab(BuildMarginsTab(), QStringLiteral("Margins"));
    c_.Header = new TitleEditor(QStringLiteral("Header"), QStringLiteral("Print the page header"), this);
    c_.Footer = new TitleEditor(QStringLiteral("Footer"), QStringLiteral("Print the page footer"), this);
    c_.Tabs->addTab(c_.Header, QStringLiteral("Header"));
    c_.Tabs->addTab(c_.Footer, QStringLiteral("Footer"));
    c_.Tabs->addTab(BuildScalingTab(), QStringLiteral("Scaling"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(c_.Tabs);
    layout->addWidget(buttons);

    // The table copies the pointers as they are now, so it must come after every Build function
    // and both title editors: a control made later would still be null here.
    const std::pair<QWidget*, const char*> named[] = {
        {c_.Tabs, "Tabs"},
        {c_.Paper, "Paper"},
        {c_.PaperWidth, "PaperWidth"},
        {c_.PaperHeight, "PaperHeight"},
        {c_.Orientation, "Orientation"},
        {c_.Units, "Units"},
        {c_.Order, "Order"},
        {c_.GrayShading, "GrayShading"},
        {c_.NumberFormat, "NumberFormat"},
        {c_.ReverseTitles, "ReverseTitles"},
        {c_.TitleMode, "TitleMode"},
        {c_.MarginLeft, "MarginLeft"},
        {c_.MarginTop, "MarginTop"},
        {c_.MarginRight, "MarginRight"},
        {c_.MarginBottom, "MarginBottom"},
        {c_.HeaderDistance, "HeaderDistance"},
        {c_.FooterDistance, "FooterDistance"},
        {c_.CenterH, "CenterH"},
        {c_.CenterV, "CenterV"},
        {c_.Header, "Header"},
        {c_.Footer, "Footer"},
        {c_.Adjust, "Adjust"},
        {c_.Fit, "Fit"},
        {c_.ScaleFactor, "ScaleFactor"},
        {c_.FitWide, "FitWide"},
        {c_.FitTall, "FitTall"},
        {c_.ShrinkToWidth, "ShrinkToWidth"},
    };
    for (const auto& [control, name] : named)
        control->setObjectName(QLatin1String(name));
    // A combo box can select only an entry it holds, so the choices go in before the settings are
    // shown.
    FillChoices(*this);
    bindings_ = PageSetupTable(c_, *this);
    syncing_ = true; // the paper and its size are shown as they are, not from each other
    bindings_->Show(settings_);
    syncing_ = false;
    // Called by hand, because showing the settings sends no index change when their units are
    // already the current entry.
    UnitsChosen();
    for (TitleEditor* title : {c_.Header, c_.Footer})
        title->SetSidesFixed(settings_.TitleSidesFixed);
    // The figures of the scaling mode not chosen are kept, but greyed.
    const auto enableFigures = [this] {
        c_.ScaleFactor->setEnabled(c_.Adjust->isChecked());
        c_.FitWide->setEnabled(c_.Fit->isChecked());
        c_.FitTall->setEnabled(c_.Fit->isChecked());
    };
    // Fit alone is enough to listen to: both buttons are in one exclusive group, so choosing
    // either of them toggles Fit.
    connect(c_.Fit, &QRadioButton::toggled, this, enableFigures);
    enableFigures();
}

// Defined here, where PageSetupBindings is a complete type; the header only declares it, and
// unique_ptr could not delete it there.
PageSetupDialog::~PageSetupDialog() = default;

// Starts from the settings as given each time and leaves settings_ alone, so it can be called
// repeatedly: done calls it for its check and EditPageSetup again for the outcome.
ReportSettings PageSetupDialog::Result() const {
    ReportSettings result = settings_;
    bindings_->Store(result);
    return result;
}

// Both accept and reject end here, so the check is for Accepted only and Cancel works with any
// figures. Returning without QDialog::done keeps the dialog open for correction. Orientation
// counts: on A4, top and bottom margins of 100 mm each leave 297 - 200 = 97 mm in portrait but 210
// - 200 = 10 mm in landscape.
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
    c_.Paper = new QComboBox(paper);
    c_.Paper->setProperty("otherLabel", QStringLiteral("Paper code %1"));
    // Lengths are in thousandths of a millimetre, so a paper side starts at 10 mm. Width and
    // height are those of the upright sheet; NoPrintableAreaReason swaps them for landscape.
    c_.PaperWidth = new LengthBox(10000, kMaxPaper, paper);
    c_.PaperHeight = new LengthBox(10000, kMaxPaper, paper);
    c_.Orientation = new QComboBox(paper);
    paperForm->addRow(QStringLiteral("Size:"), c_.Paper);
    paperForm->addRow(QStringLiteral("Width:"), c_.PaperWidth);
    paperForm->addRow(QStringLiteral("Height:"), c_.PaperHeight);
    paperForm->addRow(QStringLiteral("Orientation:"), c_.Orientation);

    auto* report = new QGroupBox(QStringLiteral("Report"), tab);
    auto* reportForm = new QFormLayout(report);
    c_.Units = new QComboBox(report);
    c_.Order = new QComboBox(report);
    c_.NumberFormat = new QComboBox(report);
    c_.TitleMode = new QComboBox(report);
    c_.GrayShading = NewCheck(QStringLiteral("Print in shades of grey"), report);
    c_.ReverseTitles = NewCheck(QStringLiteral("Swap left and right titles on even pages"), report);
    reportForm->addRow(QStringLiteral("Units:"), c_.Units);
    reportForm->addRow(QStringLiteral("Page order:"), c_.Order);
    reportForm->addRow(QStringLiteral("Page numbers:"), c_.NumberFormat);
    reportForm->addRow(QStringLiteral("Report title:"), c_.TitleMode);
    reportForm->addRow(c_.GrayShading);
    reportForm->addRow(c_.ReverseTitles);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(paper);
    layout->addWidget(report);
    layout->addStretch(1);
    // The combo boxes are still empty at this point and should stay so: an entry added after these
    // connections changes the index and calls the slots, and UnitsChosen also reaches the margin
    // boxes, which the next tab creates.
    connect(c_.Paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::PaperChosen);
    connect(c_.PaperWidth, &LengthBox::LengthEdited, this, &PageSetupDialog::SizeEdited);
    connect(c_.PaperHeight, &LengthBox::LengthEdited, this, &PageSetupDialog::SizeEdited);
    connect(c_.Units, &QComboBox::currentIndexChanged, this, &PageSetupDialog::UnitsChosen);
    return tab;
}

QWidget* PageSetupDialog::BuildMarginsTab() {
    auto* tab = new QWidget(this);
    auto* form = new QFormLayout(tab);
    // Addresses of the fields, so that the loop can store each new box in c_. Labels are matched
    // by position and the loop counts the boxes, so both lists need the same order and length.
    LengthBox** boxes[] = {&c_.MarginLeft, &c_.MarginTop, &c_.MarginRight, &c_.MarginBottom, &c_.HeaderDistance, &c_.FooterDistance};
    const char* labels[] = {"Left:", "Top:", "Right:", "Bottom:", "Header from the top edge:",
                            "Footer from the bottom edge:"};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        *boxes[i] = new LengthBox(0, kMaxMargin, tab);
        form->addRow(QString::fromLatin1(labels[i]), *boxes[i]);
    }
    c_.CenterH = NewCheck(QStringLiteral("Centre horizontally on the page"), tab);
    c_.CenterV = NewCheck(QStringLiteral("Centre vertically on the page"), tab);
    form->addRow(c_.CenterH);
    form->addRow(c_.CenterV);
    return tab;
}

QWidget* PageSetupDialog::BuildScalingTab() {
    auto* tab = new QWidget(this);
    auto* form = new QFormLayout(tab);
    // One button for each scale mode the profile knows: adjust, fit.
    auto* modes = new QButtonGroup(tab);
    modes->setObjectName(QStringLiteral("Scale"));
    for (const auto& [stored, label] : FindPrintValue(QStringLiteral("ScaleMode"))->choices) {
        auto* button = new QRadioButton(label, tab);
        button->setProperty("stored", stored);
        modes->addButton(button);
    }
    // Taken by position: the group returns its buttons in the order they were added, so the
    // profile must list adjust first and fit second. Another order would swap the two modes and
    // the figures they enable.
    c_.Adjust = qobject_cast<QRadioButton*>(modes->buttons().at(0));
    c_.Fit = qobject_cast<QRadioButton*>(modes->buttons().at(1));
    c_.ScaleFactor = NewSpin(1, 1000, tab);
    c_.ScaleFactor->setSuffix(QStringLiteral(" %"));
    c_.FitWide = NewSpin(1, 999, tab);
    c_.FitTall = NewSpin(1, 999, tab);
    CountPages(c_.FitWide, "wide");
    CountPages(c_.FitTall, "tall");
    c_.ShrinkToWidth = NewCheck(QStringLiteral("Shrink to the page width"), tab);
    form->addRow(c_.Adjust, c_.ScaleFactor);
    form->addRow(c_.Fit, c_.FitWide);
    form->addRow(QString(), c_.FitTall);
    form->addRow(c_.ShrinkToWidth);
    return tab;
}

// A chosen paper brings its size, a typed size picks the paper of that size
// (or the custom entry).
void PageSetupDialog::PaperChosen() {
    // The custom entry has no size of its own, so choosing it leaves the boxes as they are.
    const int code = ChosenValue(c_.Paper);
    if (syncing_ || code == kPaperUser)
        return;
    PageLayout paper = settings_.PrinterPage;
    // The code the settings came with keeps their own size, even where the paper table has
    // another. Any other code gets its size from SetDMPaper: A4 gives 210000 by 297000.
    if (code != paper.DMPaper())
        paper.SetDMPaper(code);
    // Without this, a change reported after the width is set would make SizeEdited look for a
    // paper with the new width and the old height.
    syncing_ = true;
    c_.PaperWidth->SetLength(paper.PageSize().width());
    c_.PaperHeight->SetLength(paper.PageSize().height());
    syncing_ = false;
}

void PageSetupDialog::SizeEdited() {
    if (syncing_)
        return;
    PageLayout paper = settings_.PrinterPage;
    const QSize size(c_.PaperWidth->Length(), c_.PaperHeight->Length());
    // The size the settings came with keeps its paper code, which SetPageSize would otherwise work
    // out anew. Other sizes are looked up: 210000 by 297000 gives A4, while 210000 by 296000
    // matches no paper and gives kPaperUser.
    if (size != paper.PageSize())
        paper.SetPageSize(size);
    syncing_ = true;
    const QString code = QString::number(paper.DMPaper());
    // A code that has no entry in the list is shown as the custom one.
    SelectChoice(c_.Paper, c_.Paper->findData(code) < 0 ? QString::number(kPaperUser) : code);
    syncing_ = false;
}

void PageSetupDialog::UnitsChosen() {
    // A scratch object, used only to turn the chosen text into units by the profile's own reader;
    // nothing else in it is read.
    ReportSettings chosen;
    FindPrintValue(QStringLiteral("MeasurementUnits"))->take(chosen, ChosenText(c_.Units));
    const MeasurementUnits units = chosen.PrinterPage.Units;
    for (LengthBox* box : {c_.PaperWidth, c_.PaperHeight, c_.MarginLeft, c_.MarginTop, c_.MarginRight, c_.MarginBottom, c_.HeaderDistance,
                           c_.FooterDistance})
        box->SetUnits(units);
}

// Returns false and leaves `settings` untouched when the dialog is cancelled.
bool EditPageSetup(ReportSettings& settings, const MessageHandler& messages, QWidget* parent) {
    PageSetupDialog dialog(settings, messages, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.Result();
    return true;
}

} // namespace merlow::printing
