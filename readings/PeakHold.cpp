/*
 * Keeps the highest forward and reflected watts for a set time or until reset. Polls enter through
 * Take(), each direction is then judged on its own in TakeOne(), and Peak() gives what is held.
 */
#include "readings/PeakHold.h"

namespace merlow::readings {

void PeakHold::SetHoldMs(int32_t holdMs) {
    holdMs_ = holdMs;
    Reset();
}

void PeakHold::Take(const Reading& reading) {
    if (reading.FrameRead())
        TakeReading(reading.Values.FwdWatts, reading.Values.RefWatts, reading.AtMs);
}

void PeakHold::TakeReading(float fwdWatts, float refWatts, qint64 atMs) {
    if (!On())
        return;
    TakeOne(fwd_, fwdWatts, atMs);
    TakeOne(ref_, refWatts, atMs);
}

void PeakHold::TakeOne(Held& held, float watts, qint64 atMs) const {
    // With holdMs_ at 1000, a peak from 5000 still stands at 5999 and gives way at 6000;
    // kUntilReset, being negative, never expires.
    const bool expired = holdMs_ > 0 && (atMs - held.atMs >= holdMs_ || atMs < held.atMs);
    // A reading equal to the peak reaches it again and holds it anew.
    if (!held.set || watts >= held.watts || expired)
        held = {true, watts, atMs};
}

std::optional<float> PeakHold::Peak(PowerDirection direction) const {
    const Held& held = direction == PowerDirection::Forward ? fwd_ : ref_;
    if (!On() || !held.set)
        return std::nullopt;
    return held.watts;
}

void PeakHold::Reset(PowerDirection direction) {
    (direction == PowerDirection::Forward ? fwd_ : ref_) = {};
}

void PeakHold::Reset() {
    fwd_ = {};
    ref_ = {};
}

} // namespace merlow::readings
