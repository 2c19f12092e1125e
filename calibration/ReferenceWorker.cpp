#include "calibration/ReferenceWorker.h"

#include <QDateTime>
#include <QDeadlineTimer>

namespace merlow::calibration {

ReferenceWorker::ReferenceWorker(const ReferenceSettings& settings, int intervalMs, QObject* parent)
    : QObject(parent), settings_(settings), intervalMs_(intervalMs) {}

ReferenceWorker::~ReferenceWorker() { Stop(); }

void ReferenceWorker::Start() { Launch(false); }
void ReferenceWorker::Identify() { Launch(true); }

void ReferenceWorker::Launch(bool identifyOnly) {
    Stop();
    stop_ = false;
    done_ = false;
    thread_ = std::thread([this, identifyOnly] { Run(identifyOnly); });
}

void ReferenceWorker::Stop() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

// Signals sent from this thread reach their receivers queued, on theirs.
void ReferenceWorker::Run(bool identifyOnly) {
    ReferenceMeter meter(settings_);
    try {
        const QString identity = meter.Connect();
        emit Connected(identity);
        while (!stop_ && !identifyOnly) {
            const QDeadlineTimer next(intervalMs_);
            const double watts = meter.ReadWatts();
            if (!stop_)
                emit Reading(QDateTime::currentMSecsSinceEpoch(), watts);
            while (!stop_ && !next.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(next.remainingTime(), 20)));
        }
    } catch (const ReferenceError& e) {
        if (!stop_)
            emit Failed(e.text());
    }
    done_ = true;
}

} // namespace merlow::calibration
