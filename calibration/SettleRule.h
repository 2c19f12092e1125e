#pragma once
// When a calibration point may be taken from a live module count and a
// reference meter's watts: both have held still for the settle time (the
// count within ±2, the reference within ±1 %), the module's link was ok all
// along, and the count is at least 8 from every point already taken.

#include <QList>

#include <cstdint>
#include <optional>

namespace merlow::calibration {

struct SettledPoint {
    int32_t Adc = 0;
    double Watts = 0;
};

class SettleRule {
public:
    static constexpr int kCountTolerance = 2;
    static constexpr double kReferenceTolerance = 0.01;
    static constexpr int kMinCountSpacing = 8;

    explicit SettleRule(int settleMs) : settleMs_(settleMs) {}

    // Counts already in the table, which new points keep their distance from.
    void SetTaken(const QList<int32_t>& counts) { taken_ = counts; }
    const QList<int32_t>& Taken() const { return taken_; }

    // A module poll: its count when the link was ok, else nothing.
    void AddModule(qint64 ms, std::optional<int32_t> count);
    void AddReference(qint64 ms, double watts);

    // The point, once everything has held still long enough; it counts as
    // taken and the wait starts again.
    std::optional<SettledPoint> Take(qint64 ms);
    // Forgets what was seen so far (not the points taken).
    void Restart();

private:
    void StartAt(qint64 ms);
    bool FarFromTaken(int32_t count) const;

    int settleMs_;
    QList<int32_t> taken_;
    qint64 since_ = -1; // start of the still spell; -1 until both were seen
    std::optional<int32_t> countAnchor_;
    std::optional<double> wattsAnchor_;
    std::optional<int32_t> lastCount_;
    std::optional<double> lastWatts_;
    int64_t countSum_ = 0;
    int countSamples_ = 0;
    double wattsSum_ = 0;
    int wattsSamples_ = 0;
};

} // namespace merlow::calibration
