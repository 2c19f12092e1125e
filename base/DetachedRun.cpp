/*
 * Runs work on a detached thread that shares ownership of its handle, so the handle lives until
 * both sides have let go. A mutex in each run orders stopping, waking and telling, while a
 * separate process-wide count tracks the runs that LetFinish waits for.
 */
#include "base/DetachedRun.h"

#include <thread>

namespace merlow {
namespace {

// The runs to be let finish whose threads have not ended, stopped or not.
struct Running {
    std::mutex lock;
    std::condition_variable ended;
    int count = 0;
};
Running& Runs() {
    static Running runs;
    return runs;
}

} // namespace

std::shared_ptr<DetachedRun> DetachedRun::Start(std::function<void(DetachedRun&)> work, AtExit atExit) {
    auto run = std::make_shared<DetachedRun>();
    const bool counted = atExit == AtExit::LetFinish;
    if (counted) {
        // Counted before the thread exists, so that a LetFinish called right after Start cannot
        // see zero and return early.
        const std::lock_guard<std::mutex> hold(Runs().lock);
        ++Runs().count;
    }
    std::thread([run, counted, work = std::move(work)] {
        work(*run);
        run->MarkDone();
        if (!counted)
            return;
        Running& runs = Runs();
        const std::lock_guard<std::mutex> hold(runs.lock);
        --runs.count;
        runs.ended.notify_all();
    }).detach();
    return run;
}

bool DetachedRun::LetFinish(std::chrono::milliseconds most) {
    Running& runs = Runs();
    std::unique_lock<std::mutex> hold(runs.lock);
    return runs.ended.wait_for(hold, most, [&] { return runs.count == 0; });
}

void DetachedRun::SetWake(std::function<void()> wake) {
    const std::lock_guard<std::mutex> hold(lock_);
    wake_ = std::move(wake);
    // A stop that came before the wake was set is replayed here; otherwise the work could wait on
    // unaware of it.
    if (stop_ && wake_)
        wake_();
}

void DetachedRun::MarkDone() {
    const std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
    ended_.notify_all();
}

bool DetachedRun::WaitDone(std::chrono::milliseconds most) {
    std::unique_lock<std::mutex> hold(lock_);
    return ended_.wait_for(hold, most, [this] { return done_.load(); });
}

void DetachedRun::Stop() {
    const std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
    // Runs with the lock held, so the wake must not call Stop, SetWake or Tell: the mutex is not
    // recursive.
    if (wake_)
        wake_();
}

} // namespace merlow
