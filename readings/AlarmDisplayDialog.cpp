/*
 * Edits the SWR alarm and the extras beside the watts in a copy of the BenchSettings, and
 * optionally one question about the radio. The constructor fills the controls from the given
 * settings, EnableControls() greys out those without effect, and Chosen() reads them back. The
 * peak hold is one number in the settings but two controls here: above 0 it is a time in
 * milliseconds, 0 is off, and below 0 means held until reset.
 */
#include "readings/AlarmDisplayDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include <cmath>

namespace merlow::readings {
namespace {

// The range and decimals are set before any value, since the box clamps and rounds what it is
// given: with two decimals, 0.126 W becomes 0.13 W.
QDoubleSpinBox* MakeSpin(const char* name, double low, double high, int decimals, double step, const char* suffix,
                         QWidget* parent) {
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(low, high);
    spin->setDecimals(decimals);
    spin->setSingleStep(step);
    spin->setSuffix(QLatin1String(suffix));
    return spin;
}

} // namespace

AlarmDisplayDialog::AlarmDisplayDialog(const BenchSettings& given, QWidget* parent, std::optional<bool> unkeyRadio)
    : QDialog(parent), given_(given) {
    setObjectName(QStringLiteral("BenchAlarmDisplayDialog"));
    setWindowTitle(QStringLiteral("Alarm and display"));

    auto* alarmBox = new QGroupBox(QStringLiteral("High SWR alarm"), this);
    alarmOn_ = new QCheckBox(QStringLiteral("&Alarm on"), alarmBox);
    alarmOn_->setObjectName(QStringLiteral("BenchAlarmOn"));
    alarmSwr_ = MakeSpin("BenchAlarmSwr", 1.1, 10.0, 2, 0.1, "", alarmBox);
    armWatts_ = MakeSpin("BenchArmWatts", 0, 100000, 2, 0.5, " W", alarmBox);
    auto* alarmForm = new QFormLayout(alarmBox);
    alarmForm->addRow(alarmOn_);
    alarmForm->addRow(QStringLiteral("&SWR at or above"), alarmSwr_);
    alarmForm->addRow(QStringLiteral("Armed from &forward power"), armWatts_);
    // The box is made only when the caller passes a value, true or false; nullopt leaves the
    // question out of the dialog.
    if (unkeyRadio) {
        unkeyRadio_ = new QCheckBox(QStringLiteral("&Unkey the radio when the alarm trips"), alarmBox);
        unkeyRadio_->setObjectName(QStringLiteral("BenchUnkeyRadio"));
        unkeyRadio_->setChecked(*unkeyRadio);
        alarmForm->addRow(unkeyRadio_);
    }

    auto* displayBox = new QGroupBox(QStringLiteral("Beside the watts"), this);
    peakMode_ = new QComboBox(displayBox);
    peakMode_->setObjectName(QStringLiteral("BenchPeakMode"));
    // The order matters: the index is compared with PeakOff, PeakTimed and PeakUntilReset, so
    // entries and constants have to change together.
    peakMode_->addItems({QStringLiteral("Off"), QStringLiteral("Held for"), QStringLiteral("Held until reset")});
    peakSeconds_ = MakeSpin("BenchPeakSeconds", 0.5, 10.0, 1, 0.5, " s", displayBox);
    dbmFwd_ = new QCheckBox(QStringLiteral("dBm beside the f&orward watts"), displayBox);
    dbmFwd_->setObjectName(QStringLiteral("BenchDbmFwdOn"));
    dbmRef_ = new QCheckBox(QStringLiteral("dBm beside the &reflected watts"), displayBox);
    dbmRef_->setObjectName(QStringLiteral("BenchDbmRefOn"));
    auto* displayForm = new QFormLayout(displayBox);
    displayForm->addRow(QStringLiteral("&Peak hold"), peakMode_);
    displayForm->addRow(QStringLiteral("Hold &time"), peakSeconds_);
    displayForm->addRow(dbmFwd_);
    displayForm->addRow(dbmRef_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(alarmBox);
    layout->addWidget(displayBox);
    layout->addWidget(buttons);
    // Holds the dialog at the size its contents ask for; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    alarmOn_->setChecked(given.AlarmOn);
    alarmSwr_->setValue(given.AlarmSwr);
    armWatts_->setValue(given.AlarmArmWatts);
    // 1500 ms is shown as 1.5 s. A time outside the box's 0.5 to 10 s is clamped, so 250 ms shows
    // as 0.5 s and comes back from Chosen() as 500.
    if (given.PeakHoldMs > 0) {
        peakMode_->setCurrentIndex(PeakTimed);
        peakSeconds_->setValue(given.PeakHoldMs / 1000.0);
    } else {
        peakMode_->setCurrentIndex(given.PeakHoldMs == 0 ? PeakOff : PeakUntilReset);
        // Greyed out for now, but it is the time the user starts from on switching to a timed
        // hold: 2000 ms unless changed.
        peakSeconds_->setValue(2.0);
    }
    dbmFwd_->setChecked(given.DbmFwd);
    dbmRef_->setChecked(given.DbmRef);
    connect(alarmOn_, &QCheckBox::toggled, this, &AlarmDisplayDialog::EnableControls);
    connect(peakMode_, &QComboBox::currentIndexChanged, this, &AlarmDisplayDialog::EnableControls);
    // The signals were connected after the values were set, so this first call gives the controls
    // their starting state.
    EnableControls();
}

// A disabled control keeps its value, so the alarm's limits are still returned by Chosen() while
// the alarm is off and are there when it is turned on again.
void AlarmDisplayDialog::EnableControls() {
    alarmSwr_->setEnabled(alarmOn_->isChecked());
    armWatts_->setEnabled(alarmOn_->isChecked());
    peakSeconds_->setEnabled(peakMode_->currentIndex() == PeakTimed);
}

BenchSettings AlarmDisplayDialog::Chosen() const {
    // Starts from the given settings so that fields without a control here pass through unchanged.
    BenchSettings chosen = given_;
    chosen.AlarmOn = alarmOn_->isChecked();
    chosen.AlarmSwr = alarmSwr_->value();
    chosen.AlarmArmWatts = armWatts_->value();
    switch (peakMode_->currentIndex()) {
    case PeakTimed:
        // Rounded, not cut off: a product that falls a hair under the whole number would otherwise
        // lose a millisecond.
        chosen.PeakHoldMs = static_cast<int32_t>(std::lround(peakSeconds_->value() * 1000));
        break;
    case PeakUntilReset:
        // Any negative value given comes back as -1.
        chosen.PeakHoldMs = -1;
        break;
    default:
        chosen.PeakHoldMs = 0;
    }
    chosen.DbmFwd = dbmFwd_->isChecked();
    chosen.DbmRef = dbmRef_->isChecked();
    return chosen;
}

// nullopt says the question was not asked, which the caller can tell from an unticked box.
std::optional<bool> AlarmDisplayDialog::UnkeyRadio() const {
    return unkeyRadio_ ? std::optional<bool>(unkeyRadio_->isChecked()) : std::nullopt;
}

} // namespace merlow::readings
