#include "readings/BenchReadouts.h"

#include "readings/AlarmStrip.h"
#include "readings/DbmText.h"
#include "readings/PeakLabel.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace merlow::readings {
namespace {

void SetTextColour(QLabel* label, const QColor& colour) {
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Beneath the live figure, smaller and not bold, in its colour. A fixed size
// wide enough for the longest text: a new reading repaints the label without
// laying out the window again.
void StyleExtra(QLabel* label, const QLabel* watts, const QString& name, const QString& widest) {
    label->setObjectName(name);
    QFont f = watts->font();
    f.setBold(false);
    f.setPointSizeF(f.pointSizeF() * 0.9);
    label->setFont(f);
    SetTextColour(label, watts->palette().color(QPalette::WindowText));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setFixedSize(label->fontMetrics().horizontalAdvance(widest) + 8, label->fontMetrics().height() + 2);
    label->hide();
}

} // namespace

BenchReadouts::BenchReadouts(QChar decimalSeparator, QWidget* window)
    : QObject(window), separator_(decimalSeparator), strip_(new AlarmStrip(window)) {
    connect(strip_, &AlarmStrip::Acknowledged, this, &BenchReadouts::Acknowledge);
    connect(this, &BenchReadouts::AlarmTripped, this, [] { QApplication::beep(); });
}

void BenchReadouts::RedWhileLatched(QLabel* swrFigure, QLabel* statusPane) {
    swrLabel_ = swrFigure;
    statusPane_ = statusPane;
    swrColour_ = swrFigure->palette().color(QPalette::WindowText);
}

QLayout* BenchReadouts::WithExtras(QLabel* wattsLabel, PowerDirection direction) {
    const bool forward = direction == PowerDirection::Forward;
    Extras& extras = Of(direction);
    extras.dbm = new QLabel(wattsLabel->parentWidget());
    StyleExtra(extras.dbm, wattsLabel, forward ? QStringLiteral("BenchDbmFwd") : QStringLiteral("BenchDbmRef"),
               QStringLiteral("-888.8 dBm"));
    extras.peak = new PeakLabel(wattsLabel->parentWidget());
    StyleExtra(extras.peak, wattsLabel, forward ? QStringLiteral("BenchPeakFwd") : QStringLiteral("BenchPeakRef"),
               QStringLiteral("Peak -88888888.88 W"));
    connect(extras.peak, &PeakLabel::ResetAsked, this, [this, direction] {
        peaks_.Reset(direction);
        ShowPeak(direction);
    });
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QLabel* label : {wattsLabel, extras.dbm, static_cast<QLabel*>(extras.peak)})
        column->addWidget(label, 0, Qt::AlignHCenter);
    return column;
}

void BenchReadouts::Apply(const BenchSettings& settings) {
    if (latched_ && !settings.AlarmOn) { // turned off: the source's alarm is unlatched too
        latched_ = false;
        worst_ = 0;
        strip_->hide();
        MarkLatched(false);
    }
    if (settings.PeakHoldMs != peaks_.HoldMs())
        peaks_.SetHoldMs(settings.PeakHoldMs);
    for (PowerDirection d : {PowerDirection::Forward, PowerDirection::Reflected}) {
        Extras& extras = Of(d);
        if (!extras.dbm)
            continue;
        extras.dbm->setVisible(d == PowerDirection::Forward ? settings.DbmFwd : settings.DbmRef);
        extras.peak->setVisible(peaks_.On());
        ShowPeak(d);
    }
}

// A latch not seen trip (it tripped in the other stream, while a replay
// played or the live readings came back) is shown as one, without the bell.
void BenchReadouts::Take(const Reading& reading) {
    portLost_ = reading.Result == link::PollResult::PortLost;
    peaks_.Take(reading);
    const AlarmState& alarm = reading.Alarm;
    const bool newlyLatched = alarm.Latched && !latched_;
    if (alarm.Tripped || newlyLatched || (alarm.Latched && alarm.WorstSwr != worst_)) {
        worst_ = alarm.WorstSwr;
        strip_->ShowAlarm(alarm.TrippedAtMs, alarm.WorstSwr, separator_);
    }
    if (alarm.Tripped || newlyLatched) {
        latched_ = true;
        MarkLatched(true);
    }
    if (alarm.Tripped)
        emit AlarmTripped();
}

void BenchReadouts::Show(const link::MeterView& view) {
    // A blank figure (no forward power, a reset display) has no dBm either.
    // What is switched off costs nothing.
    if (fwd_.dbm && !fwd_.dbm->isHidden())
        fwd_.dbm->setText(view.FwdText.isEmpty() ? QString() : DbmText(view.FwdWatts, separator_));
    if (ref_.dbm && !ref_.dbm->isHidden())
        ref_.dbm->setText(view.RefText.isEmpty() ? QString() : DbmText(view.RefWatts, separator_));
    if (peaks_.On()) {
        ShowPeak(PowerDirection::Forward);
        ShowPeak(PowerDirection::Reflected);
    }
    if (latched_)
        MarkLatched(true); // the link's own colour changes may have come in between
}

void BenchReadouts::ShowPeak(PowerDirection direction) {
    PeakLabel* label = Of(direction).peak;
    if (!label)
        return;
    const std::optional<float> peak = peaks_.Peak(direction);
    label->setText(peak ? QStringLiteral("Peak ") + link::FormatFixed(*peak, 2, separator_) + QStringLiteral(" W")
                        : QString());
}

void BenchReadouts::ResetPeaks() {
    peaks_.Reset();
    ShowPeak(PowerDirection::Forward);
    ShowPeak(PowerDirection::Reflected);
}

void BenchReadouts::Acknowledge() {
    latched_ = false;
    worst_ = 0;
    strip_->hide();
    MarkLatched(false);
    emit Acknowledged();
}

void BenchReadouts::MarkLatched(bool latched) {
    if (!swrLabel_)
        return;
    SetTextColour(swrLabel_, latched ? QColor(Qt::red) : swrColour_);
    // The link's colour: red only while the port is lost.
    SetTextColour(statusPane_, latched || portLost_ ? QColor(Qt::red) : QColor(Qt::black));
}

} // namespace merlow::readings
