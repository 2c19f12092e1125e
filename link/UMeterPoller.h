#pragma once
// The poll loop of the link to the module: owns the serial port, the frame
// reader and the timer that drives it, opens the port, and when the port
// fails resets the link and tries the same port again every two seconds.
// The main window and `merlowctl monitor` show what it reports.

#include "link/UComPort.h"
#include "link/UMeterLink.h"

#include <QObject>
#include <QTimer>

namespace merlow {

constexpr int kPortReadTimeoutMs = 200; // set on every open
constexpr int kReopenIntervalMs = 2000;

class TMeterPoller : public QObject {
    Q_OBJECT
public:
    // The records are read at every poll and must outlive the poller.
    TMeterPoller(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal, QChar decimalSeparator,
                 QObject* parent = nullptr);

    // Closes the port, opens `name` afresh and starts polling with the
    // interval the loop had. False, with the port's error text in `error`,
    // when it does not open; polling and reopening then stay off.
    bool OpenPort(const QString& name, QString* error = nullptr);
    // After an open that the system refused for want of permission, the
    // line that says how to get it; empty otherwise.
    QString OpenFailureHint() const { return openHint_; }

    // Polling, or waiting for a lost port, pauses while another window needs
    // the program to itself, and goes on as it was afterwards.
    void Suspend();
    void Resume();

    bool PortOpen() const { return port_.IsOpen(); }
    bool WaitingForPort() const { return reopenTimer_.isActive(); }
    ISerialPort& Port() { return port_; }
    const TMeterLink& Link() const { return link_; }
    const QTimer& PollTimer() const { return pollTimer_; }

signals:
    // After every poll, 'N' included, and for the port lost ('P').
    void Polled(const PollOutcome& outcome);
    // A poll found the port failed, with the port's error text; the link is
    // reset already and quiet attempts to reopen follow.
    void PortFailed(const QString& errorText);
    // The lost port opened again and polling resumed.
    void PortReopened();

private:
    bool OpenAndStart(const QString& name, QString* error);
    void PollOnce();
    void ReportPortLost(const QString& errorText);
    void TryReopen();

    const CalibrationRecord& fwdCal_;
    const CalibrationRecord& refCal_;
    QChar decimalSeparator_;
    TComPort port_;
    TMeterLink link_{port_};
    QTimer pollTimer_;
    QTimer reopenTimer_;
    bool suspendedWaiting_ = false;
    QString openHint_;
};

} // namespace merlow
