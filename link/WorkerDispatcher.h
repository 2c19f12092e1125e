#pragma once
// The event dispatcher of the serial worker's thread. That thread serves
// only timers and posted calls, several dozen times a second while frames
// flow; the general dispatcher also serves sockets and other event sources,
// and its round of preparing, polling and checking them costs more than the
// poll itself. This one sleeps in a single system call until the nearest
// timer is due or a call is posted, and sends what is due on waking.
// Socket notifiers are not served.

#include <QAbstractEventDispatcher>

#include <atomic>
#include <vector>

namespace merlow::link {

class WorkerDispatcher final : public QAbstractEventDispatcher {
    Q_OBJECT
public:
    explicit WorkerDispatcher(QObject* parent = nullptr);
    ~WorkerDispatcher() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier* notifier) override;
    void unregisterSocketNotifier(QSocketNotifier* notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject* object) override;
    QList<TimerInfo> registeredTimers(QObject* object) const override;
    int remainingTime(int timerId) override;
    // Safe from any thread.
    void wakeUp() override;
    void interrupt() override;

private:
    struct Timer {
        int id;
        qint64 intervalMs;
        Qt::TimerType type;
        QObject* object;
        qint64 dueNs;      // on the monotonic clock
        bool active;       // its event is being handled
    };
    Timer* Find(int timerId);
    bool SendDueTimers();
    void TakeWakeUp();

    std::vector<Timer> timers_;
    int wakeFd_ = -1;
    // An unread wake-up is in wakeFd_ (or about to be): posters after the
    // first need not write again.
    std::atomic<bool> woken_{false};
    std::atomic<bool> interrupted_{false};
};

} // namespace merlow::link
