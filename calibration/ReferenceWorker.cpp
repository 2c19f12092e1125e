/*
 * Runs a ReferenceMeter on a detached thread and passes on its identity, readings or failure as
 * signals. Start and Identify both go through Launch, which stops any earlier run first. The
 * thread works on its own copy of the settings and touches the worker only inside run.Tell.
 */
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
    // The settings are copied because the thread may still be waiting for the meter after the
    // worker is gone.
    run_ = DetachedRun::Start([this, settings = settings_, intervalMs = intervalMs_, identifyOnly](DetachedRun& run) {
        Read(run, this, settings, intervalMs, identifyOnly);
    });
}

void ReferenceWorker::Stop() {
    if (run_)
        run_->Stop();
    run_.reset();
}

// Signals sent from the reading thread reach their receivers queued, on theirs.
void ReferenceWorker::Read(DetachedRun& run, ReferenceWorker* owner, ReferenceSettings settings, int intervalMs,
                           bool identifyOnly) {
    ReferenceMeter meter(settings);
    try {
        const QString identity = meter.Connect();
        run.Tell([&] { emit owner->Connected(identity); });
        while (!run.StopAsked() && !identifyOnly) {
            // The interval starts before the reading: at 200 ms, a reading of 150 ms is followed
            // by a wait of 50 ms, and one of 300 ms by none.
            const QDeadlineTimer next(intervalMs);
            const double watts = meter.ReadWatts();
            const qint64 ms = QDateTime::currentMSecsSinceEpoch();
            run.Tell([&] { emit owner->Reading(ms, watts); });
            // Short sleeps of at most 20 ms let a stop be noticed soon, even with a long interval.
            while (!run.StopAsked() && !next.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(next.remainingTime(), 20)));
        }
    } catch (const ReferenceError& e) {
        // A failure leaves the loop and ends the thread; there is no retry from here.
        run.Tell([&] { emit owner->Failed(e.text()); });
    }
}

} // namespace merlow::calibration
