/*
 * Shows a modal dialog that queues one upload job on the serial worker when first shown and
 * follows it to the end. The job reports from the worker's thread, and its reports are posted to
 * this window's event loop, so the widgets are touched on the window's own thread. Byte counts
 * move the bar and restart a countdown. The outcome, posted last, marks the exchange finished;
 * until then done() keeps the dialog open, whoever asks it to close.
 */
#include "calibration/UploadProgressWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace merlow::calibration {

const QString UploadProgressWindow::kNoStopText = QStringLiteral(
    "The upload cannot be stopped once it has started: a cut upload leaves the module half-written.");

namespace {

// The time the bytes from `sent` on still take at the upload's pace.
qint64 SendingLeftMs(const UploadTiming& t, qsizetype size, qsizetype sent) {
    // The first byte is counted at the longer of frameEndMs and byteGapMs, so the difference is
    // added once, while nothing is sent. With 100 bytes, a gap of 10 and a frame end of 25 the
    // result is 100 * 10 + 15 = 1015 ms.
    const qint64 firstByteExtra = sent == 0 ? std::max(0, t.frameEndMs - t.byteGapMs) : 0;
    return static_cast<qint64>(size - sent) * t.byteGapMs + firstByteExtra;
}

} // namespace

UploadProgressWindow::UploadProgressWindow(link::SerialWorker& serial, const QByteArray& message,
                                           const UploadTiming& timing, QWidget* parent)
    : QDialog(parent), serial_(serial), job_(std::make_shared<UploadJob>(message, timing)) {
    setObjectName(QStringLiteral("UploadProgress"));
    setWindowTitle(QStringLiteral(" MERLOW"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    state_ = new QLabel(QStringLiteral("Waiting for the line to settle before sending to the Tolvex PIC16F876"), this);
    state_->setObjectName(QStringLiteral("UploadState"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("UploadBar"));
    bar_->setRange(0, static_cast<int>(message.size()));
    bar_->setValue(0);
    bar_->setFormat(QStringLiteral("%v of %m bytes sent"));
    timeLeft_ = new QLabel(this);
    timeLeft_->setObjectName(QStringLiteral("UploadTimeLeft"));
    auto* note = new QLabel(kNoStopText, this);
    note->setObjectName(QStringLiteral("UploadNoStop"));
    note->setWordWrap(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("UploadCancel"));
    // Keeps Enter from pressing Cancel, as it would with a dialog's auto-default button.
    cancel_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    layout->addWidget(state_);
    layout->addWidget(bar_);
    layout->addWidget(timeLeft_);
    layout->addWidget(note);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    connect(cancel_, &QPushButton::clicked, this, &UploadProgressWindow::CallOff);
    ticker_.setInterval(250);
    connect(&ticker_, &QTimer::timeout, this, &UploadProgressWindow::ShowTimeLeft);
    leftAtAnchorMs_ = timing.settleMs + SendingLeftMs(timing, message.size(), 0);
    ShowTimeLeft();
}

UploadProgressWindow::~UploadProgressWindow() = default;

void UploadProgressWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events come again when a hidden or minimised window returns, but the job must be queued
    // only once.
    if (started_)
        return;
    started_ = true;
    sinceAnchor_.start();
    ticker_.start();
    // The job reaches this window only through posted calls, the last one
    // with the outcome; the window closes only after that one. A port that
    // failed under the upload is named in the upload's verdict.
    serial_.Run([job = job_, this](link::ISerialPort& port) {
        const UploadExchangeResult result = job->Run(
            port,
            [this](qsizetype bytes) {
                // Queued calls arrive in the order they were posted, so Finish comes after the
                // last ShowSent.
                QMetaObject::invokeMethod(this, [this, bytes] { ShowSent(bytes); }, Qt::QueuedConnection);
            },
            [this](const UploadExchangeResult& outcome) {
                QMetaObject::invokeMethod(this, [this, outcome] { Finish(outcome); }, Qt::QueuedConnection);
            });
        return result.WriteError.isEmpty() ? link::PortAfterJob::Usable : link::PortAfterJob::FailedAndTold;
    });
}

void UploadProgressWindow::CallOff() {
    // False also when the first byte has gone but its ShowSent is still queued. After a success
    // the window stays open until the job's outcome arrives.
    if (job_->CallOff()) {
        cancel_->setEnabled(false);
        state_->setText(QStringLiteral("Cancelled: nothing was sent"));
    }
}

void UploadProgressWindow::ShowSent(qsizetype bytes) {
    bar_->setValue(static_cast<int>(bytes));
    // Zero means the settle pause is over: Cancel must stay usable, and the running countdown
    // already includes the sending time.
    if (bytes == 0)
        return;
    cancel_->setEnabled(false);
    state_->setText(QStringLiteral("Sending the calibration to the Tolvex PIC16F876"));
    leftAtAnchorMs_ = SendingLeftMs(job_->Timing(), job_->Size(), bytes);
    sinceAnchor_.restart();
    if (bytes == job_->Size())
        state_->setText(QStringLiteral("Waiting for the checksum from the Tolvex PIC16F876"));
    ShowTimeLeft();
}

void UploadProgressWindow::ShowTimeLeft() {
    const qint64 left = std::max<qint64>(0, leftAtAnchorMs_ - (sinceAnchor_.isValid() ? sinceAnchor_.elapsed() : 0));
    // Rounds up to whole seconds: 1 ms reads 1 s, 1001 ms reads 2 s, and only 0 reads 0 s.
    timeLeft_->setText(QStringLiteral("Time left: about %1 s").arg((left + 999) / 1000));
}

void UploadProgressWindow::Finish(const UploadExchangeResult& result) {
    result_ = result;
    // Must be set before accept(), whose done() would otherwise return without closing.
    finished_ = true;
    ticker_.stop();
    accept();
}

// QDialog::reject() ends in done(), which does nothing before the outcome is in, so a cancelled
// window waits for Finish.
void UploadProgressWindow::reject() {
    if (!finished_)
        CallOff();
    QDialog::reject();
}

void UploadProgressWindow::done(int result) {
    if (!finished_)
        return;
    QDialog::done(result);
}

} // namespace merlow::calibration
