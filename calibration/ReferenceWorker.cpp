#include "calibration/ReferenceWorker.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <chrono>
#include <thread>

namespace merlow::calibration {

ReferenceWorker::ReferenceWorker(const ReferenceSettings& settings, int intervalMs, QObject* parent)
    : QObject(parent), settings_(settings), intervalMs_(intervalMs) {}

ReferenceWorker::~ReferenceWorker() { Stop(); }

void ReferenceWorker::Start() { Launch(false); }
void ReferenceWorker::Identify() { Launch(true); }

void ReferenceWorker::Launch(bool identifyOnly) {
    Stop();
    run_ = std::make_shared<Run>();
    run_->owner = this;
    std::thread(&ReferenceWorker::Read, run_, settings_, intervalMs_, identifyOnly).detach();
}

// Once the owner is cleared under the lock, no signal of this run is being
// sent or will be.
void ReferenceWorker::Stop() {
    if (!run_)
        return;
    {
        const std::lock_guard<std::mutex> hold(run_->lock);
        run_->owner = nullptr;
        run_->stop = true;
    }
    run_.reset();
}

// Signals sent from the reading thread reach their receivers queued, on theirs.
template <typename Emit> void ReferenceWorker::Tell(Run& run, Emit emitOn) {
    const std::lock_guard<std::mutex> hold(run.lock);
    if (run.owner)
        emitOn(run.owner);
}

void ReferenceWorker::Read(const std::shared_ptr<Run>& run, ReferenceSettings settings, int intervalMs,
                           bool identifyOnly) {
    ReferenceMeter meter(settings);
    try {
        const QString identity = meter.Connect();
        Tell(*run, [&](ReferenceWorker* w) { emit w->Connected(identity); });
        while (!run->stop && !identifyOnly) {
            const QDeadlineTimer next(intervalMs);
            const double watts = meter.ReadWatts();
            const qint64 ms = QDateTime::currentMSecsSinceEpoch();
            Tell(*run, [&](ReferenceWorker* w) { emit w->Reading(ms, watts); });
            while (!run->stop && !next.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(next.remainingTime(), 20)));
        }
    } catch (const ReferenceError& e) {
        Tell(*run, [&](ReferenceWorker* w) { emit w->Failed(e.text()); });
    }
    run->done = true;
}

} // namespace merlow::calibration
