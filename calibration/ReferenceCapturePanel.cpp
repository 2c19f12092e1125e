/*
 * Pairs the module's counts with a reference meter's readings and announces each point that has
 * settled. Polls from the serial link and readings from the meter's worker both feed one
 * SettleRule, and either may complete a point in TakeIfSettled(). The rule exists only while auto
 * capture is on, so without it both inputs are ignored. A test uses the same worker but only asks
 * the meter who it is.
 */
#include "calibration/ReferenceCapturePanel.h"

#include "link/SerialWorker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <utility>

namespace merlow::calibration {

ReferenceCapturePanel::ReferenceCapturePanel(link::SerialWorker& serial, CalDirection direction,
                                             const ReferenceSettings& settings, ReferencePanelHost host,
                                             QWidget* parent)
    : QGroupBox(QStringLiteral("Reference meter"), parent), direction_(direction), host_(std::move(host)) {
    setObjectName(QStringLiteral("RefMeter"));
    url_ = new QLineEdit(settings.Url, this);
    url_->setObjectName(QStringLiteral("RefMeter_Url"));
    url_->setPlaceholderText(QStringLiteral("tcp://HOST[:PORT], serial:DEVICE, usbtmc:DEVICE"));
    query_ = new QLineEdit(settings.Query, this);
    query_->setObjectName(QStringLiteral("RefMeter_Query"));
    unit_ = new QComboBox(this);
    unit_->setObjectName(QStringLiteral("RefMeter_Unit"));
    unit_->addItems({QStringLiteral("W"), QStringLiteral("dBm")});
    // The index stands for the unit, 0 for W and 1 for dBm, in the order of the items above;
    // Settings() reads it back the same way.
    unit_->setCurrentIndex(settings.Unit == ReferenceUnit::Dbm ? 1 : 0);
    settle_ = new QDoubleSpinBox(this);
    settle_->setObjectName(QStringLiteral("RefMeter_Settle"));
    settle_->setRange(0.1, 60);
    settle_->setDecimals(1);
    settle_->setSingleStep(0.1);
    settle_->setSuffix(QStringLiteral(" s"));
    settle_->setValue(settings.SettleSeconds);
    offset_ = new QDoubleSpinBox(this);
    offset_->setObjectName(QStringLiteral("RefMeter_OffsetDb"));
    offset_->setRange(-kMaxOffsetDb, kMaxOffsetDb);
    offset_->setDecimals(2);
    offset_->setSingleStep(0.1);
    offset_->setSuffix(QStringLiteral(" dB"));
    offset_->setValue(settings.OffsetDb);
    offset_->setToolTip(QStringLiteral("Attenuator, coupler and cable between the line and the sensor, "
                                       "added to every reading"));
    average_ = new QSpinBox(this);
    average_->setObjectName(QStringLiteral("RefMeter_Average"));
    average_->setRange(1, kMaxAverage);
    average_->setValue(settings.Average);
    average_->setToolTip(QStringLiteral("Answers averaged into one reading"));
    test_ = new QPushButton(QStringLiteral("Test"), this);
    test_->setObjectName(QStringLiteral("RefMeter_Test"));
    test_->setAutoDefault(false); // Enter in the editor never presses a button
    auto_ = new QCheckBox(QStringLiteral("Auto capture"), this);
    auto_->setObjectName(QStringLiteral("RefMeter_AutoCapture"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("RefMeter_Status"));
    status_->setWordWrap(true);

    // Compact, so that the editor still fits a laptop's screen.
    auto* queryAndUnit = new QHBoxLayout;
    queryAndUnit->addWidget(query_, 1);
    queryAndUnit->addWidget(new QLabel(QStringLiteral("Unit"), this));
    queryAndUnit->addWidget(unit_);
    auto* offsetAndAverage = new QHBoxLayout;
    offsetAndAverage->addWidget(offset_, 1);
    offsetAndAverage->addWidget(new QLabel(QStringLiteral("Average"), this));
    offsetAndAverage->addWidget(average_);
    auto* settleAndButtons = new QHBoxLayout;
    settleAndButtons->addWidget(settle_);
    settleAndButtons->addWidget(test_);
    settleAndButtons->addWidget(auto_);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("URL"), url_);
    form->addRow(QStringLiteral("Query"), queryAndUnit);
    form->addRow(QStringLiteral("Offset"), offsetAndAverage);
    form->addRow(QStringLiteral("Settle"), settleAndButtons);
    form->addRow(status_);
    status_->hide(); // until there is something to say

    connect(test_, &QPushButton::clicked, this, &ReferenceCapturePanel::TestMeter);
    connect(auto_, &QCheckBox::toggled, this, &ReferenceCapturePanel::SetAutoCapture);
    // Polls arrive for as long as the panel lives; OnPoll() drops them while auto capture is off.
    connect(&serial, &link::SerialWorker::Polled, this, &ReferenceCapturePanel::OnPoll);
}

ReferenceCapturePanel::~ReferenceCapturePanel() = default;

// Read from the widgets at each call, with spaces trimmed from the URL and the query, so a worker
// gets what is on screen when it is made.
ReferenceSettings ReferenceCapturePanel::Settings() const {
    ReferenceSettings s;
    s.Url = url_->text().trimmed();
    s.Query = query_->text().trimmed();
    s.Unit = unit_->currentIndex() == 1 ? ReferenceUnit::Dbm : ReferenceUnit::Watts;
    s.SettleSeconds = settle_->value();
    s.OffsetDb = offset_->value();
    s.Average = average_->value();
    return s;
}

void ReferenceCapturePanel::ShowStatus(const QString& text, bool error) {
    status_->setText(text);
    status_->setStyleSheet(error ? QStringLiteral("color: red;") : QString());
    status_->setVisible(!text.isEmpty());
}

// A fresh worker for the settings as they stand. The old one is dropped
// without waiting for its meter; what it said and is still queued is let
// go by its run's number.
void ReferenceCapturePanel::ResetWorker() {
    worker_ = std::make_unique<ReferenceWorker>(Settings());
    // Each worker's handlers keep the number of their own run. After a second ResetWorker(), run 1
    // no longer equals workerRun_ and its late signals are ignored. The test of worker_ covers the
    // other case, a worker dropped with no successor, where the number has not moved.
    const int run = ++workerRun_;
    auto current = [this, run] { return run == workerRun_ && worker_; };
    connect(worker_.get(), &ReferenceWorker::Connected, this, [this, current](const QString& identity) {
        if (current())
            ShowStatus(identity, false);
    });
    connect(worker_.get(), &ReferenceWorker::Failed, this, [this, current](const QString& text) {
        if (!current())
            return;
        // During auto capture a failure ends the capture, which also enables the fields again;
        // during a test it is only shown.
        if (auto_->isChecked())
            StopAutoCapture(text);
        else
            ShowStatus(text, true);
    });
    connect(worker_.get(), &ReferenceWorker::Reading, this, [this, current](qint64 ms, double watts) {
        if (current())
            OnReading(ms, watts);
    });
}

void ReferenceCapturePanel::TestMeter() {
    if (auto_->isChecked())
        return; // the link is up and says who it is already
    ShowStatus(QStringLiteral("Asking %1 …").arg(Settings().Url), false);
    ResetWorker();
    worker_->Identify();
}

void ReferenceCapturePanel::SetAutoCapture(bool on) {
    // The worker and the rule take their settings once, at the start, so the fields are locked
    // while they run; otherwise the screen could show values that are not in use.
    for (QWidget* w : std::initializer_list<QWidget*>{url_, query_, unit_, settle_, offset_, average_, test_})
        w->setEnabled(!on);
    if (!on) {
        worker_.reset();
        rule_.reset();
        return;
    }
    // Seconds to whole milliseconds, rounded so that a product just under a whole number does not
    // lose one: 2.5 s gives 2500. The rule is made before the worker starts, so that the first
    // reading finds it.
    rule_ = std::make_unique<SettleRule>(static_cast<int>(std::lround(settle_->value() * 1000)));
    ShowStatus(QStringLiteral("Connecting to %1 …").arg(Settings().Url), false);
    ResetWorker();
    worker_->Start();
}

// Unchecking a checked box runs SetAutoCapture(false) through its signal, which drops worker and
// rule and unlocks the fields. A box already clear sends no signal, hence the reset below. The
// reason is shown last, and an empty one leaves the status as it is.
void ReferenceCapturePanel::StopAutoCapture(const QString& why) {
    auto_->setChecked(false);
    worker_.reset(); // a test still asking ends too
    if (!why.isEmpty())
        ShowStatus(why, true);
}

void ReferenceCapturePanel::OnPoll(const link::PollOutcome& outcome) {
    if (!rule_ || outcome.Result == link::PollResult::TooFewBytes)
        return; // no new frame: the link's state stands
    const bool ok = outcome.Result == link::PollResult::FrameRead;
    const int32_t count = direction_ == CalDirection::Forward ? outcome.FwdAdc : outcome.RefAdc;
    // A poll that failed is passed on as no count, so the rule learns of the break in the
    // readings. The times given here and in OnReading() go into the same rule and must come from
    // one clock.
    rule_->AddModule(outcome.PolledAtMs, ok ? std::optional(count) : std::nullopt);
    TakeIfSettled(outcome.PolledAtMs);
}

void ReferenceCapturePanel::OnReading(qint64 ms, double watts) {
    if (!rule_)
        return;
    rule_->AddReference(ms, watts);
    TakeIfSettled(ms);
}

// Called after each new value from either side. While the host forbids taking, the rule still
// collects values but is not asked for a point.
void ReferenceCapturePanel::TakeIfSettled(qint64 ms) {
    if (host_.mayTake && !host_.mayTake())
        return;
    // The user may have edited or cleared rows since the last point.
    if (host_.takenCounts)
        rule_->SetTaken(host_.takenCounts());
    // `point` is a copy of what the rule gave, so it remains valid if a slot stops the capture and
    // the rule is freed.
    if (const std::optional<SettledPoint> point = rule_->Take(ms))
        emit PointSettled(point->Adc, point->Watts);
}

} // namespace merlow::calibration
