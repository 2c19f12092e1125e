#pragma once
// The serial port's own thread: the poll loop lives there, and whatever
// else uses the port (the calibration upload) runs there as a job, one at a
// time, with polling stopped for its duration. The window thread only
// posts requests and hears the results through queued signals, so it never
// waits on the line. Outcomes whose status repeats are handed over a few
// at a time (PollerTiming::deliveryMs), in order, so that the receiving
// thread does not wake for every poll.

#include "link/MeterPoller.h"

#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <functional>
#include <mutex>
#include <deque>

namespace merlow::link {

class SerialWorker : public QObject {
    Q_OBJECT
public:
    // From here on `port` is used on the worker's thread only; it must
    // outlive the worker, which closes it when it ends.
    SerialWorker(ISerialPort& port, const PollerTiming& timing, QObject* parent = nullptr);
    ~SerialWorker() override;
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Requests; each returns at once and they run in the order made.
    // Closes the port, opens `name` and starts polling; OpenFinished says how it went.
    void OpenPort(const QString& name);
    void ClosePort();
    void Suspend();
    void Resume();
    // Runs `job` on the worker's thread with polling stopped around it.
    using Job = std::function<PortAfterJob(ISerialPort&)>;
    void Run(Job job);

    // What the loop was doing when last it changed; safe from any thread.
    bool PortOpen() const { return poller_->PortOpen(); }
    bool Polling() const { return poller_->Polling(); }
    bool WaitingForPort() const { return poller_->WaitingForPort(); }
    int IntervalMs() const { return poller_->IntervalMs(); }

    // True on the worker's thread (a job may ask).
    bool OnWorkerThread() const { return QThread::currentThread() == &thread_; }

signals:
    // As MeterPoller's, delivered on the thread that made the worker.
    void Polled(const merlow::link::PollOutcome& outcome);
    void PortFailed(const QString& errorText, bool toldAlready);
    void PortReopened();
    // After OpenPort: the port's error text and the hint for the user when
    // it did not open.
    void OpenFinished(bool opened, const QString& error, const QString& hint);
    // After each hand-over of the signals above.
    void Delivered();

private:
    // What the worker's thread hands over, in the order it happened.
    struct Event {
        enum Kind { Poll, Failure, Reopened, Open } kind = Poll;
        PollOutcome outcome{};
        bool opened = false;
        QString text{};
        QString hint{};
        bool told = false; // a failure its job has told the user of
    };
    void Post(std::function<void()> request);
    void HandOver(Event event, bool now);
    void Deliver();

    const int deliveryMs_;
    QThread thread_;
    MeterPoller* poller_; // lives on thread_, deleted there
    std::mutex mutex_;
    std::deque<Event> pending_;   // under mutex_
    bool deliveryPosted_ = false; // under mutex_
    PollResult lastResult_ = PollResult::TooFewBytes; // the last that said something new; the worker thread's
    QElapsedTimer sinceHandOver_; // the worker thread's
};

} // namespace merlow::link
