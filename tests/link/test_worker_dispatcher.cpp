// The serial worker's event dispatcher on a thread of its own: timers in
// the order they are due, calls posted from another thread, the end of the
// loop.
#include "link/WorkerDispatcher.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

using merlow::link::WorkerDispatcher;

namespace {

constexpr int kLongWaitMs = 5000;

// Runs `call` on the thread of `target` and returns when it has run.
void RunOn(QObject& target, const std::function<void()>& call) {
    QMetaObject::invokeMethod(&target, call, Qt::BlockingQueuedConnection);
}

} // namespace

TEST(WorkerDispatcher, ServesTimersAndPostedCallsUntilTheLoopEnds) {
    QThread thread;
    thread.setEventDispatcher(new WorkerDispatcher);
    thread.start();
    QObject owner; // the timers' parent, on the thread until it ends
    owner.moveToThread(&thread);

    std::atomic<int> ticks{0}, singleShots{0}, stoppedFired{0};
    std::atomic<int> remaining{-2};
    QTimer *repeating = nullptr, *stopper = nullptr, *stopped = nullptr;
    RunOn(owner, [&] {
        repeating = new QTimer(&owner);
        QObject::connect(repeating, &QTimer::timeout, [&] { ++ticks; });
        repeating->start(3);
        QTimer::singleShot(10, &owner, [&] { ++singleShots; });
        auto* slow = new QTimer(&owner);
        slow->start(1000);
        remaining = slow->remainingTime();

        // Both due in the same round: the earlier one's handler stops the
        // later, which then does not fire.
        stopper = new QTimer(&owner);
        stopped = new QTimer(&owner);
        stopper->setSingleShot(true);
        stopped->setSingleShot(true);
        QObject::connect(stopper, &QTimer::timeout, [&] { stopped->stop(); });
        QObject::connect(stopped, &QTimer::timeout, [&] { ++stoppedFired; });
        stopper->start(1);
        stopped->start(2);
        QThread::msleep(20); // the thread is busy while both fall due
    });
    EXPECT_GT(remaining, 900);
    EXPECT_LE(remaining, 1000);

    ASSERT_TRUE(WaitUntil([&] { return ticks >= 5 && singleShots == 1; }, kLongWaitMs));
    EXPECT_EQ(stoppedFired, 0);
    RunOn(owner, [&] { repeating->stop(); });
    const int stoppedAt = ticks;
    WaitUntil([] { return false; }, 30);
    EXPECT_EQ(ticks, stoppedAt) << "a stopped timer stays quiet";
    EXPECT_EQ(singleShots, 1);

    // A call posted from here wakes the sleeping thread: no timer is due
    // for a second.
    std::atomic<bool> ran{false};
    std::atomic<bool> onThread{false};
    QMetaObject::invokeMethod(
        &owner,
        [&] {
            onThread = QThread::currentThread() == &thread;
            ran = true;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(WaitUntil([&] { return ran.load(); }, 500));
    EXPECT_TRUE(onThread);

    RunOn(owner, [&] { qDeleteAll(owner.children()); });
    thread.quit();
    EXPECT_TRUE(thread.wait(kLongWaitMs)) << "quit ends the loop";
}
