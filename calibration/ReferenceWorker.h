#pragma once
// Reads a reference meter on a thread of its own, so that a slow or silent
// meter never holds up whoever shows the readings: connects, says who the
// meter is, then reads at a steady pace until stopped or until it fails.

#include "calibration/ReferenceMeter.h"

#include <QObject>

#include <atomic>
#include <thread>

namespace merlow::calibration {

class ReferenceWorker : public QObject {
    Q_OBJECT
public:
    explicit ReferenceWorker(const ReferenceSettings& settings, int intervalMs = 200, QObject* parent = nullptr);
    // Stops, waiting for an answer in progress (at most the meter's answer time).
    ~ReferenceWorker() override;

    // Starts afresh, also after a failure.
    void Start();
    // Only connects and says who the meter is (or why not), then ends.
    void Identify();
    void Stop();
    bool Running() const { return thread_.joinable() && !done_; }

signals:
    void Connected(const QString& identity);
    // A reading and when it was taken, in milliseconds since 1970 (UTC).
    void Reading(qint64 ms, double watts);
    // The meter failed; nothing more is read until Start().
    void Failed(const QString& text);

private:
    void Run(bool identifyOnly);
    void Launch(bool identifyOnly);

    ReferenceSettings settings_;
    int intervalMs_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{true};
};

} // namespace merlow::calibration
