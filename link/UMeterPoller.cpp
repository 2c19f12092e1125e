/*
 * Keeps the link polled by two timers that take turns. The single-shot poll timer is armed again
 * after each successful poll; a port error closes the port and starts the repeating reopen timer
 * instead, until an attempt succeeds and polling resumes. Suspend stops both and Resume restarts
 * the one that applies.
 */
#include "link/UMeterPoller.h"

#include "link/UPortAccess.h"

namespace merlow {

TMeterPoller::TMeterPoller(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal,
                           QChar decimalSeparator, QObject* parent)
    : QObject(parent), fwdCal_(fwdCal), refCal_(refCal), decimalSeparator_(decimalSeparator) {
    pollTimer_.setSingleShot(true);
    connect(&pollTimer_, &QTimer::timeout, this, &TMeterPoller::PollOnce);
    reopenTimer_.setInterval(kReopenIntervalMs);
    connect(&reopenTimer_, &QTimer::timeout, this, &TMeterPoller::TryReopen);
}

bool TMeterPoller::OpenPort(const QString& name, QString* error) {
    reopenTimer_.stop();
    return OpenAndStart(name, error);
}

bool TMeterPoller::OpenAndStart(const QString& name, QString* error) {
    pollTimer_.stop();
    openHint_.clear();
    try {
        port_.Close();
        // The name is ignored while the port is open, so Close has to come first.
        port_.SetDeviceName(name);
        port_.SetReadTimeout(kPortReadTimeoutMs);
        port_.Open();
    } catch (const SerialPortError& e) {
        // Open can throw after the device itself was opened, when clearing its buffers fails.
        port_.Close();
        openHint_ = merlow::OpenFailureHint(e, name);
        if (error)
            *error = e.text();
        return false;
    }
    link_.AfterPortOpened();
    pollTimer_.start(link_.IntervalMs);
    return true;
}

void TMeterPoller::Suspend() {
    // A second Suspend finds the timer already stopped; the "or" keeps what the first one noted.
    suspendedWaiting_ = suspendedWaiting_ || reopenTimer_.isActive();
    pollTimer_.stop();
    reopenTimer_.stop();
}

void TMeterPoller::Resume() {
    if (port_.IsOpen())
        pollTimer_.start(link_.IntervalMs);
    else if (suspendedWaiting_)
        reopenTimer_.start();
    suspendedWaiting_ = false;
}

void TMeterPoller::PollOnce() {
    pollTimer_.stop();
    PollOutcome outcome;
    try {
        outcome = link_.Poll(fwdCal_, refCal_, decimalSeparator_);
    } catch (const SerialPortError& e) {
        ReportPortLost(e.text());
        return;
    }
    emit Polled(outcome);
    pollTimer_.start(link_.IntervalMs);
}

// The port is closed at once, so a replugged adapter can come back under
// its old name, and is tried again only after whoever shows the failure is
// done with it.
void TMeterPoller::ReportPortLost(const QString& errorText) {
    port_.Close();
    emit Polled(link_.PortLost());
    emit PortFailed(errorText);
    reopenTimer_.start();
}

void TMeterPoller::TryReopen() {
    // On failure the reopen timer is left running, so the next attempt follows after another
    // kReopenIntervalMs.
    if (!OpenAndStart(port_.DeviceName(), nullptr)) {
        emit Polled(link_.PortLost());
        return;
    }
    reopenTimer_.stop();
    emit PortReopened();
}

} // namespace merlow
