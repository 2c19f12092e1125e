#pragma once
// Reads a reference meter on a thread of its own, so that a slow or silent
// meter never holds up whoever shows the readings: connects, says who the
// meter is, then reads at a steady pace until stopped or until it fails.

#include "calibration/ReferenceMeter.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>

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
    bool Running() const { return run_ && !run_->done; }

signals:
    void Connected(const QString& identity);
    // A reading and when it was taken, in milliseconds since 1970 (UTC).
    void Reading(qint64 ms, double watts);
    // The meter failed; nothing more is read until Start().
    void Failed(const QString& text);

private:
    // What one run's thread shares with its worker, which may be gone first.
    struct Run {
        std::mutex lock;
        ReferenceWorker* owner = nullptr; // null once stopped: nobody listens
        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
    };
    static void Read(const std::shared_ptr<Run>& run, ReferenceSettings settings, int intervalMs, bool identifyOnly);
    template <typename Emit> static void Tell(Run& run, Emit emitOn);
    void Launch(bool identifyOnly);

    ReferenceSettings settings_;
    int intervalMs_;
    std::shared_ptr<Run> run_;
};

} // namespace merlow::calibration
