/*
 * Runs one polling loop per Start() on a detached run and brings its results back as signals.
 * Owner and loop share a Shared block, held by both, so the loop can finish with it after the
 * owner has let go. Stop() and Unkey() work by setting a flag there and waking the loop from its
 * wait.
 */
#include "radio/RadioWorker.h"

#include "base/DetachedRun.h"
#include "radio/RigClient.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace merlow::radio {

using namespace std::chrono_literals;

// What the owner and the radio's thread share: the wake-up and the request
// to unkey.
struct RadioWorker::Shared {
    // Guards both flags below.
    std::mutex lock;
    std::condition_variable wake;
    bool unkey = false;
    bool stop = false;

    // Waits `time`, or less when stopped or asked to unkey.
    void Wait(std::chrono::milliseconds time) {
        std::unique_lock<std::mutex> hold(lock);
        // The flags are tested before sleeping too, so a poke that came just before the wait is
        // not missed.
        wake.wait_for(hold, time, [this] { return stop || unkey; });
    }
    bool TakeUnkey() {
        const std::lock_guard<std::mutex> hold(lock);
        // Reading and clearing under one lock means a request is acted on once; several made
        // before it is taken count as one.
        return std::exchange(unkey, false);
    }
    void Poke(bool stopping) {
        {
            const std::lock_guard<std::mutex> hold(lock);
            (stopping ? stop : unkey) = true;
        }
        wake.notify_all();
    }
};

namespace {

constexpr auto kLongestBackOff = 30000ms;

void Poll(DetachedRun& run, RadioWorker::Shared& shared, const RigUrl& url, std::chrono::milliseconds interval,
          QPointer<RadioWorker> owner) {
    // Queued, so the signal is emitted on the owner's thread and not on this one.
    const auto tell = [&](auto&& what) {
        run.Tell([&] { QMetaObject::invokeMethod(owner.data(), std::forward<decltype(what)>(what), Qt::QueuedConnection); });
    };
    RigClient rig;
    std::chrono::milliseconds backOff = interval;
    const auto failed = [&](const QString& why) {
        // Closing makes the next round open the radio afresh.
        rig.Close();
        tell([owner, why] { emit owner->NotAnswering(why); });
        shared.Wait(backOff);
        // Doubled after the wait, so the first retry comes after one interval. With 500 ms the
        // waits are 500, 1000, 2000, 4000, 8000, 16000 and then 30000 ms.
        backOff = std::min(backOff * 2, std::max<std::chrono::milliseconds>(kLongestBackOff, interval));
    };
    while (!run.StopAsked()) {
        if (!rig.IsOpen()) {
            if (const Result<> opened = rig.Open(url); !opened) {
                failed(opened.error());
                continue;
            }
        }
        if (shared.TakeUnkey()) {
            const Result<> done = rig.SetKeyed(false);
            tell([owner, done] { emit owner->UnkeyDone(done.has_value(), done ? QString() : done.error()); });
        }
        const Result<double> hz = rig.Frequency();
        if (!hz) {
            failed(hz.error());
            continue;
        }
        // Reset by a reading, not by opening: a radio that opens but gives no frequency keeps
        // backing off.
        backOff = interval;
        tell([owner, value = *hz] { emit owner->FrequencyRead(value); });
        shared.Wait(interval);
    }
}

} // namespace

RadioWorker::RadioWorker(QObject* parent) : QObject(parent) {}

RadioWorker::~RadioWorker() { Stop(); }

void RadioWorker::Start(const RigUrl& url, std::chrono::milliseconds interval) {
    Stop();
    // Done here, on the caller's thread, before the new thread makes its client.
    PrepareHamlib();
    // A fresh block for each run: stop is never cleared, and the earlier run may still be using
    // its own.
    shared_ = std::make_shared<Shared>();
    QPointer<RadioWorker> owner(this);
    run_ = DetachedRun::Start([shared = shared_, url, interval, owner](DetachedRun& run) {
        run.SetWake([shared] { shared->Poke(true); });
        Poll(run, *shared, url, interval, owner);
        run.SetWake({});
    });
}

void RadioWorker::Stop() {
    if (!run_)
        return;
    run_->Stop();
    run_.reset();
    // From here on Unkey() does nothing until the next Start().
    shared_.reset();
}

void RadioWorker::Unkey() {
    if (shared_)
        shared_->Poke(false);
}

} // namespace merlow::radio
