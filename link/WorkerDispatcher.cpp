/*
 * Runs a thread's event loop on posted events and timers alone, sleeping in ppoll on one eventfd.
 * Each processEvents call sends what is posted, sleeps if allowed until a wake-up or the earliest
 * timer, sends posts again and then fires the due timers. Other threads reach it through wakeUp
 * and interrupt, which touch only the two atomic flags and the eventfd; the timer list has no lock
 * and belongs to the dispatcher's own thread.
 */
#include "link/WorkerDispatcher.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace merlow::link {
namespace {

constexpr qint64 kNsPerMs = 1000000;

// The monotonic clock is used so that setting the system time neither delays timers nor fires them
// early.
qint64 NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

WorkerDispatcher::WorkerDispatcher(QObject* parent)
    : QAbstractEventDispatcher(parent), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd_ < 0)
        qFatal("WorkerDispatcher: no eventfd (%s)", strerror(errno));
}

WorkerDispatcher::~WorkerDispatcher() { ::close(wakeFd_); }

// The pointer may dangle once timers_ changes, so look the id up again after running any handler.
WorkerDispatcher::Timer* WorkerDispatcher::Find(int timerId) {
    const auto it = std::find_if(timers_.begin(), timers_.end(), [timerId](const Timer& t) { return t.id == timerId; });
    return it == timers_.end() ? nullptr : &*it;
}

void WorkerDispatcher::registerSocketNotifier(QSocketNotifier*) {
    qWarning("WorkerDispatcher: socket notifiers are not served on this thread");
}

void WorkerDispatcher::unregisterSocketNotifier(QSocketNotifier*) {}

void WorkerDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject* object) {
    timers_.push_back({timerId, interval, timerType, object, NowNs() + interval * kNsPerMs, false});
}

bool WorkerDispatcher::unregisterTimer(int timerId) {
    const auto it = std::find_if(timers_.begin(), timers_.end(), [timerId](const Timer& t) { return t.id == timerId; });
    if (it == timers_.end())
        return false;
    timers_.erase(it);
    return true;
}

bool WorkerDispatcher::unregisterTimers(QObject* object) {
    return std::erase_if(timers_, [object](const Timer& t) { return t.object == object; }) > 0;
}

QList<QAbstractEventDispatcher::TimerInfo> WorkerDispatcher::registeredTimers(QObject* object) const {
    QList<TimerInfo> list;
    for (const Timer& t : timers_)
        if (t.object == object)
            list.append(TimerInfo(t.id, static_cast<int>(t.intervalMs), t.type));
    return list;
}

int WorkerDispatcher::remainingTime(int timerId) {
    const Timer* t = Find(timerId);
    if (!t)
        return -1;
    // Rounded up to whole milliseconds: with 0.2 ms left this gives 1, and 0 only once the timer
    // is due.
    return static_cast<int>(std::max<qint64>(0, (t->dueNs - NowNs() + kNsPerMs - 1) / kNsPerMs));
}

// A poster finding a wake-up unread leaves it at that: one write serves all
// posts until the thread takes it.
void WorkerDispatcher::wakeUp() {
    if (woken_.exchange(true, std::memory_order_acq_rel))
        return;
    const uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void WorkerDispatcher::interrupt() {
    // Set before the wake-up, so that the thread finds the flag when its sleep ends.
    interrupted_.store(true, std::memory_order_release);
    wakeUp();
}

// The flag is cleared after the read: a post that comes between finds it
// still set and writes nothing, and its event is sent right after this.
void WorkerDispatcher::TakeWakeUp() {
    uint64_t count = 0;
    while (::read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
    }
    woken_.store(false, std::memory_order_release);
}

// Each timer that was due on entry, earliest first, once; a timer that
// goes away or is restarted by another's handler is left alone.
bool WorkerDispatcher::SendDueTimers() {
    const qint64 now = NowNs();
    // Ids and due times are copied first, because handlers may add or remove timers and so upset a
    // loop over timers_ itself.
    QVarLengthArray<std::pair<qint64, int>, 8> due;
    for (const Timer& t : timers_)
        if (!t.active && t.dueNs <= now)
            due.append({t.dueNs, t.id});
    std::sort(due.begin(), due.end());
    for (const auto& [dueNs, id] : due) {
        Timer* t = Find(id);
        if (!t || t->active || t->dueNs != dueNs)
            continue;
        // Counting from the due time keeps the rhythm: a 15 ms timer due at 100 and served at 104
        // is next due at 115. Served at 120 instead, 115 has passed, so it becomes 135 and the
        // missed tick is dropped.
        t->dueNs += t->intervalMs * kNsPerMs;
        if (t->dueNs <= now)
            t->dueNs = now + t->intervalMs * kNsPerMs;
        // While its handler runs, the timer is passed over by a nested processEvents, both for
        // firing and for the length of the sleep.
        t->active = true;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(t->object, &event);
        // The handler may have removed its own timer, so the old pointer is not used again.
        if ((t = Find(id)))
            t->active = false;
    }
    return !due.isEmpty();
}

bool WorkerDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags) {
    interrupted_.store(false, std::memory_order_relaxed);
    emit awake();
    QCoreApplication::sendPostedEvents();
    // A posted event may have asked the loop to stop; going on would put the thread to sleep
    // first.
    if (interrupted_.load(std::memory_order_acquire))
        return false;

    const bool withTimers = !(flags & QEventLoop::X11ExcludeTimers);
    const bool mayWait = flags & QEventLoop::WaitForMoreEvents;
    bool woke = false;
    // A call that may not wait still enters when a wake-up is pending, to empty the eventfd with a
    // zero timeout.
    if (mayWait || woken_.load(std::memory_order_acquire)) {
        // Without a timer the sleep lasts until a post or an interrupt.
        qint64 waitNs = -1;
        if (!mayWait) {
            waitNs = 0;
        } else if (withTimers) {
            const qint64 now = NowNs();
            // The earliest due time wins: timers due in 40 and 15 ms give a sleep of 15 ms, and an
            // overdue one gives 0. A negative waitNs means that no timer has been counted yet.
            for (const Timer& t : timers_)
                if (!t.active)
                    waitNs = std::max<qint64>(0, waitNs < 0 ? t.dueNs - now : std::min(waitNs, t.dueNs - now));
        }
        if (mayWait)
            emit aboutToBlock();
        pollfd p{wakeFd_, POLLIN, 0};
        timespec wait{static_cast<time_t>(waitNs / 1000000000), static_cast<long>(waitNs % 1000000000)};
        // A timeout gives 0 and a signal gives -1; either way the call goes straight on to the
        // timers.
        const int n = ::ppoll(&p, 1, waitNs < 0 ? nullptr : &wait, nullptr);
        if (n > 0) {
            TakeWakeUp();
            woke = true;
            QCoreApplication::sendPostedEvents();
        }
    }
    // An interrupt that arrived during the sleep or the second round of posts holds the due timers
    // back for a later call.
    const bool fired = withTimers && !interrupted_.load(std::memory_order_acquire) && SendDueTimers();
    return woke || fired;
}

} // namespace merlow::link
