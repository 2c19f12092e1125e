/*
 * Puts a calibration set on a form, lets the user change its name, range and note, and closes on
 * OK only when the result may stand. The constructor fills the boxes from the given set, and
 * picking a band overwrites the name and range boxes. accept() reads the boxes through Chosen()
 * and hands the result to SetRefusal() with the other sets; a reason goes to the error label, and
 * without one the dialog closes.
 */
#include "calibration/SetEditDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace merlow::calibration {
namespace {

// Takes hertz and shows megahertz: 7100000 comes up as 7.1000 MHz. Range and decimals must be set
// before the value, since setValue() clamps and rounds by the limits in force; the default top of
// 99.99 would cut a 144 MHz edge.
QDoubleSpinBox* MegahertzBox(double hz, const char* name, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 1e6);
    box->setDecimals(4);
    box->setSuffix(QStringLiteral(" MHz"));
    box->setValue(hz / 1e6);
    return box;
}

} // namespace

SetEditDialog::SetEditDialog(const CalibrationSet& given, std::vector<CalibrationSet> others,
                             std::vector<BandRange> bands, QWidget* parent)
    : QDialog(parent), given_(given), others_(std::move(others)), bands_(std::move(bands)) {
    setObjectName(QStringLiteral("SetEditDialog"));
    setWindowTitle(QStringLiteral("Calibration set"));
    band_ = new QComboBox(this);
    band_->setObjectName(QStringLiteral("SetBand"));
    band_->addItem(QStringLiteral("(as typed)"));
    for (const BandRange& band : bands_)
        band_->addItem(QStringLiteral("%1  %2 to %3 MHz")
                           .arg(band.name)
                           .arg(band.fromHz / 1e6, 0, 'f', 4)
                           .arg(band.toHz / 1e6, 0, 'f', 4));
    name_ = new QLineEdit(given.name, this);
    name_->setObjectName(QStringLiteral("SetName"));
    name_->setMaxLength(40);
    from_ = MegahertzBox(given.fromHz, "SetFrom", this);
    to_ = MegahertzBox(given.toHz, "SetTo", this);
    note_ = new QPlainTextEdit(given.note, this);
    note_->setObjectName(QStringLiteral("SetNote"));
    note_->setTabChangesFocus(true);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("SetError"));
    error_->setStyleSheet(QStringLiteral("color: #a00000"));
    error_->setWordWrap(true);
    connect(band_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Entry 0 is "(as typed)" and leaves the boxes alone, so entry 1 stands for bands_[0]; the
        // test also keeps out -1, no entry.
        if (index < 1)
            return;
        const BandRange& band = bands_[index - 1];
        name_->setText(band.name);
        from_->setValue(band.fromHz / 1e6);
        to_->setValue(band.toHz / 1e6);
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Band:"), band_);
    form->addRow(QStringLiteral("Name:"), name_);
    form->addRow(QStringLiteral("From:"), from_);
    form->addRow(QStringLiteral("To:"), to_);
    form->addRow(QStringLiteral("Note:"), note_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SetEditDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SetEditDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(error_);
    layout->addWidget(buttons);
}

CalibrationSet SetEditDialog::Chosen() const {
    // Starting from the given set keeps whatever this form does not edit.
    CalibrationSet chosen = given_;
    chosen.name = name_->text().trimmed();
    // The boxes show megahertz to the hundred hertz; a range is kept in whole hertz.
    chosen.fromHz = std::round(from_->value() * 1e6);
    chosen.toHz = std::round(to_->value() * 1e6);
    chosen.note = note_->toPlainText();
    return chosen;
}

void SetEditDialog::accept() {
    if (const std::optional<QString> refused = SetRefusal(Chosen(), others_)) {
        error_->setText(*refused);
        // Returning without the base call keeps the dialog open with the input as typed.
        return;
    }
    QDialog::accept();
}

} // namespace merlow::calibration
