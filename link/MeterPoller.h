#pragma once
// The poll loop of the link to the module: drives the frame reader over a
// serial port with its own timers, opens the port, and when the port fails
// resets the link and tries the same port again at the reopen interval.
// It lives on one thread, normally the serial worker's; what it reports
// reaches the main window and `merlowctl monitor` through its signals.

#include "base/Result.h"
#include "link/MeterLink.h"
#include "link/SerialPort.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>

namespace merlow::link {

constexpr int kPortReadTimeoutMs = 200; // set on every open
constexpr int kReopenIntervalMs = 2000;

// The loop's intervals; tests shorten them.
struct PollerTiming {
    int fastPollMs = kFastPollMs;   // after a frame
    int slowPollMs = kSlowPollMs;   // after a bad frame or a time-out
    int reopenMs = kReopenIntervalMs;
    int readTimeoutMs = kPortReadTimeoutMs;
    // The serial worker's: the longest a poll's outcome waits to be handed
    // over with those after it, unless its status is new. The display shows
    // at most one reading per 50 ms anyway, and each hand-over wakes the
    // receiving thread.
    int deliveryMs = 50;
};

// How a job left the port: still usable, or failed under it, which the job's
// owner has told the user of (a second box for the same loss would stack on
// the first).
enum class PortAfterJob { Usable, FailedAndTold };

class MeterPoller : public QObject {
    Q_OBJECT
public:
    // `port` is used by the poller's thread only and must outlive it.
    MeterPoller(ISerialPort& port, const PollerTiming& timing, QObject* parent = nullptr);

    // Closes the port, opens `name` afresh and starts polling with the
    // interval the loop had. Fails with the port's error text when it does
    // not open; polling and reopening then stay off, and an outcome without
    // a reading (PortNotOpened) goes out as a poll's would.
    Result<> OpenPort(const QString& name);
    // After an open that the system refused for want of permission, the
    // line that says how to get it; empty otherwise.
    QString OpenFailureHint() const { return openHint_; }
    // Closes the port; polling and reopening stop.
    void ClosePort();

    // Polling, or waiting for a lost port, pauses while another window needs
    // the program to itself, and goes on as it was once every Suspend has
    // had its Resume.
    void Suspend();
    void Resume();
    // Runs `job` on the port with polling stopped for its duration; polling
    // goes on afterwards as it was, or, when the port failed under the job,
    // the port is handled as lost.
    void RunExclusive(const std::function<PortAfterJob(ISerialPort&)>& job);

    // What the loop is doing; safe to ask from any thread.
    bool PortOpen() const { return portOpen_; }
    bool Polling() const { return polling_; }
    bool WaitingForPort() const { return waiting_; }
    int IntervalMs() const { return interval_; }

    // For the poller's own thread.
    ISerialPort& Port() { return port_; }
    const MeterLink& Link() const { return link_; }

signals:
    // After every poll, TooFewBytes included, and for the port lost or not
    // opened (PortLost).
    void Polled(const merlow::link::PollOutcome& outcome);
    // A poll or a job found the port failed, with the port's error text; the
    // link is reset already and quiet attempts to reopen follow. When the job
    // told the user itself, `toldAlready` is set and the text is empty.
    void PortFailed(const QString& errorText, bool toldAlready);
    // The lost port opened again and polling resumed.
    void PortReopened();

private:
    Result<> OpenAndStart(const QString& name);
    void StartPolling();
    void PollOnce();
    void ReportPortLost(const QString& errorText, bool toldAlready = false);
    void TryReopen();
    void Publish();
    void EmitPolled(PollOutcome outcome);

    ISerialPort& port_;
    PollerTiming timing_;
    MeterLink link_{port_};
    // Children, so that they move to the poller's thread with it.
    QTimer pollTimer_{this};
    QTimer reopenTimer_{this};
    int suspended_ = 0;
    bool suspendedWaiting_ = false;
    QString openHint_;
    std::atomic<bool> portOpen_{false};
    std::atomic<bool> polling_{false};
    std::atomic<bool> waiting_{false};
    std::atomic<int> interval_{kFastPollMs};
};

} // namespace merlow::link
