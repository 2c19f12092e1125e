#pragma once
// Peak hold of forward and reflected watts: the highest reading of each
// direction, held for a time (or until reset) so that a short burst of power
// can still be read after it has passed.

#include "readings/Reading.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>

namespace merlow::readings {

enum class PowerDirection { Forward, Reflected };

class PeakHold {
public:
    static constexpr int32_t kOff = 0;
    static constexpr int32_t kUntilReset = -1;

    // kOff, kUntilReset or a hold time in milliseconds; forgets the peaks.
    void SetHoldMs(int32_t holdMs);
    int32_t HoldMs() const { return holdMs_; }
    bool On() const { return holdMs_ != kOff; }

    // Frames read count; other polls carry no new reading.
    void Take(const Reading& reading);
    // A reading at `atMs`. A peak whose hold time has run out gives way to
    // the reading, whatever it is; so does one from a time after this
    // reading (a replay moved back).
    void TakeReading(float fwdWatts, float refWatts, qint64 atMs);

    // The held peak; none while off or before the first reading.
    std::optional<float> Peak(PowerDirection direction) const;
    void Reset(PowerDirection direction);
    void Reset();

private:
    struct Held {
        bool set = false;
        float watts = 0;
        qint64 atMs = 0;
    };
    void TakeOne(Held& held, float watts, qint64 atMs) const;

    int32_t holdMs_ = kOff;
    Held fwd_, ref_;
};

} // namespace merlow::readings
