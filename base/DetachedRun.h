#pragma once
// Work on a thread of its own that may outlive whoever started it: a meter
// that does not answer, a broker that froze, a server gone silent. Stopping
// asks the work to end and returns at once; from then on nothing the work
// tells reaches its owner, and its thread ends by itself. The owner's thread
// is never held up by it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace merlow {

class DetachedRun {
public:
    // Whether a program about to end gives the run time to finish (a
    // client that says goodbye to its server) or leaves it to the exit.
    enum class AtExit { Abandon, LetFinish };
    // Runs `work` on a new thread; the handle is the owner's.
    static std::shared_ptr<DetachedRun> Start(std::function<void(DetachedRun&)> work,
                                              AtExit atExit = AtExit::Abandon);
    // For a program about to end: waits until every run started with
    // LetFinish has ended, or `most` has passed. True when all ended.
    static bool LetFinish(std::chrono::milliseconds most);

    // For the work: whether it has been asked to end.
    bool StopAsked() const { return stop_; }
    // For the work: runs `tell` (which reaches the owner, as a rule through
    // a queued signal) unless the run was stopped. Stop takes the same lock,
    // so once it has returned nothing of this run is told any more.
    template <typename Telling> void Tell(Telling&& tell) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!stop_)
            tell();
    }
    // For the work: what ends its waits at once when it is stopped (the
    // wake-up of a poll); empty once those waits are over.
    void SetWake(std::function<void()> wake);

    // For the owner.
    void Stop();
    bool Done() const { return done_; }
    // For a program without a window, which may wait: until the work has
    // ended or `most` has passed. True when it ended.
    bool WaitDone(std::chrono::milliseconds most);

private:
    void MarkDone();

    std::mutex lock_;
    std::condition_variable ended_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::function<void()> wake_;
};

} // namespace merlow
