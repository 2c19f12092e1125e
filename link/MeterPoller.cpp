/*
 * Polls the port on a single-shot timer, restarted after each poll that did not throw with the
 * interval the link has just set. A SerialPortError from a poll closes the port and hands over to
 * the reopen timer, which tries the same name at every tick. Suspending stops both timers and
 * remembers whether a reopen was pending, so that resuming starts the right one. Publish copies
 * the state into atomics that other threads can read.
 */
#include "link/MeterPoller.h"

#include "link/PortAccess.h"

#include <QDateTime>

namespace merlow::link {

MeterPoller::MeterPoller(ISerialPort& port, const PollerTiming& timing, QObject* parent)
    : QObject(parent), port_(port), timing_(timing) {
    link_.FastPollMs = timing.fastPollMs;
    link_.SlowPollMs = timing.slowPollMs;
    link_.IntervalMs = timing.fastPollMs;
    pollTimer_.setSingleShot(true);
    connect(&pollTimer_, &QTimer::timeout, this, &MeterPoller::PollOnce);
    reopenTimer_.setInterval(timing.reopenMs);
    connect(&reopenTimer_, &QTimer::timeout, this, &MeterPoller::TryReopen);
    Publish();
}

// The state others may read from their own thread follows every change.
void MeterPoller::Publish() {
    portOpen_ = port_.IsOpen();
    polling_ = pollTimer_.isActive();
    // Suspending stops the reopen timer, so the remembered wait keeps this true meanwhile.
    waiting_ = reopenTimer_.isActive() || (suspended_ > 0 && suspendedWaiting_);
    interval_ = link_.IntervalMs;
}

Result<> MeterPoller::OpenPort(const QString& name) {
    reopenTimer_.stop();
    suspendedWaiting_ = false;
    Result<> opened = OpenAndStart(name);
    Publish();
    // No port, no reading: what was shown from the last one goes blank.
    if (!opened)
        EmitPolled(link_.PortNotOpened());
    return opened;
}

void MeterPoller::ClosePort() {
    pollTimer_.stop();
    reopenTimer_.stop();
    suspendedWaiting_ = false;
    port_.Close();
    Publish();
}

Result<> MeterPoller::OpenAndStart(const QString& name) {
    pollTimer_.stop();
    openHint_.clear();
    try {
        port_.Close();
        port_.SetDeviceName(name);
        port_.SetReadTimeout(timing_.readTimeoutMs);
        port_.Open();
    } catch (const SerialPortError& e) {
        port_.Close();
        openHint_ = link::OpenFailureHint(e, name);
        return Failure(e.text());
    }
    link_.AfterPortOpened();
    StartPolling();
    return {};
}

void MeterPoller::StartPolling() {
    if (suspended_ == 0)
        pollTimer_.start(link_.IntervalMs);
}

void MeterPoller::Suspend() {
    // Only the outermost call records the wait; a nested one would find the timer already stopped
    // and lose it.
    if (suspended_++ == 0) {
        suspendedWaiting_ = reopenTimer_.isActive();
        pollTimer_.stop();
        reopenTimer_.stop();
    }
    Publish();
}

void MeterPoller::Resume() {
    if (suspended_ == 0 || --suspended_ > 0)
        return;
    if (port_.IsOpen())
        StartPolling();
    else if (suspendedWaiting_)
        reopenTimer_.start();
    suspendedWaiting_ = false;
    Publish();
}

void MeterPoller::RunExclusive(const std::function<PortAfterJob(ISerialPort&)>& job) {
    Suspend();
    PortAfterJob after = PortAfterJob::Usable;
    {
        // The destructor resumes even when the job throws. The block ends before the loss is
        // reported, so without an outer Suspend the count is back to 0 and the reopen timer starts
        // at once.
        struct ResumeAtEnd {
            MeterPoller* poller;
            ~ResumeAtEnd() { poller->Resume(); }
        } resume{this};
        after = job(port_);
    }
    if (after == PortAfterJob::FailedAndTold && port_.IsOpen())
        ReportPortLost(QString(), true);
}

void MeterPoller::PollOnce() {
    pollTimer_.stop();
    PollOutcome outcome;
    try {
        outcome = link_.Poll();
    } catch (const SerialPortError& e) {
        ReportPortLost(e.text());
        return;
    }
    // Started before the signal goes out, so a directly connected receiver that closes or suspends
    // the poller has the last word.
    StartPolling();
    Publish();
    EmitPolled(outcome);
}

void MeterPoller::EmitPolled(PollOutcome outcome) {
    outcome.PolledAtMs = QDateTime::currentMSecsSinceEpoch();
    emit Polled(outcome);
}

// The port is closed at once, so a replugged adapter can come back under
// its old name, and is tried again only after whoever shows the failure is
// done with it.
void MeterPoller::ReportPortLost(const QString& errorText, bool toldAlready) {
    port_.Close();
    pollTimer_.stop();
    if (suspended_ > 0)
        suspendedWaiting_ = true;
    else
        reopenTimer_.start();
    Publish();
    EmitPolled(link_.PortLost());
    emit PortFailed(errorText, toldAlready);
}

void MeterPoller::TryReopen() {
    // On failure the repeating reopen timer is left running, so the next attempt follows by
    // itself.
    if (!OpenAndStart(port_.DeviceName())) {
        EmitPolled(link_.PortLost());
        return;
    }
    reopenTimer_.stop();
    Publish();
    emit PortReopened();
}

} // namespace merlow::link
