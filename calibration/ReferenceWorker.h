#pragma once
// Reads a reference meter on a thread of its own, so that a slow or silent
// meter never holds up whoever shows the readings: connects, says who the
// meter is, then reads at a steady pace until stopped or until it fails.

#include "base/DetachedRun.h"
#include "calibration/ReferenceMeter.h"

#include <QObject>

#include <memory>

namespace merlow::calibration {

class ReferenceWorker : public QObject {
    Q_OBJECT
public:
    explicit ReferenceWorker(const ReferenceSettings& settings, int intervalMs = 200, QObject* parent = nullptr);
    // Stops without waiting (see Stop).
    ~ReferenceWorker() override;

    // Starts afresh, also after a failure.
    void Start();
    // Only connects and says who the meter is (or why not), then ends.
    void Identify();
    // Returns at once: a thread still waiting for the meter ends by itself
    // within the meter's answer time and says nothing more.
    void Stop();
    bool Running() const { return run_ && !run_->Done(); }

signals:
    void Connected(const QString& identity);
    // A reading and when it was taken, in milliseconds since 1970 (UTC).
    void Reading(qint64 ms, double watts);
    // The meter failed; nothing more is read until Start().
    void Failed(const QString& text);

private:
    // On the run's thread; tells `owner` nothing once the run is stopped.
    static void Read(DetachedRun& run, ReferenceWorker* owner, ReferenceSettings settings, int intervalMs,
                     bool identifyOnly);
    void Launch(bool identifyOnly);

    ReferenceSettings settings_;
    int intervalMs_;
    std::shared_ptr<DetachedRun> run_;
};

} // namespace merlow::calibration
