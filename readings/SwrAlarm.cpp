/*
 * Counts high readings in a row and latches once the run is long enough. Take sorts polls by
 * result, TakeReading moves the run and the latch, and the two are kept apart: acknowledging
 * clears the latch but not the run.
 */
#include "readings/SwrAlarm.h"

#include <algorithm>

namespace merlow::readings {

void SwrAlarm::Configure(bool on, double thresholdSwr, double armWatts) {
    const float threshold = static_cast<float>(thresholdSwr);
    const float arm = static_cast<float>(armWatts);
    // Compared as floats, as stored, so that passing the same settings again doesn't break a run.
    if (on != on_ || threshold != threshold_ || arm != armWatts_)
        run_ = 0;
    on_ = on;
    threshold_ = threshold;
    armWatts_ = arm;
    if (!on)
        Acknowledge();
}

bool SwrAlarm::Take(const Reading& reading) {
    switch (reading.Result) {
    case link::PollResult::FrameRead:
        return TakeReading(reading.Values.FwdWatts, reading.Values.Swr, reading.AtMs);
    case link::PollResult::TooFewBytes:
        return false;
    case link::PollResult::BadFrame:
    case link::PollResult::LinkTimeout:
    case link::PollResult::PortLost:
    case link::PollResult::PortNotOpened:
        break;
    }
    Interrupt();
    return false;
}

bool SwrAlarm::TakeReading(float fwdWatts, float swr, qint64 atMs) {
    if (!on_)
        return false;
    // Written as a negation so that an SWR that is not a number ends the run too.
    if (fwdWatts < armWatts_ || !(swr >= threshold_)) {
        run_ = 0;
        return false;
    }
    if (run_ == kReadingsToTrip) { // a tripped run goes on
        if (latched_)
            worstSwr_ = std::max(worstSwr_, swr);
        return false;
    }
    // With a threshold of 3, readings of 3.2, 4.0 and 3.5 trip on the third, with 4.0 as the
    // worst.
    runWorst_ = run_ == 0 ? swr : std::max(runWorst_, swr);
    if (++run_ < kReadingsToTrip)
        return false;
    if (!latched_) {
        latched_ = true;
        trippedAtMs_ = atMs;
        worstSwr_ = runWorst_;
    } else {
        worstSwr_ = std::max(worstSwr_, runWorst_);
    }
    return true;
}

void SwrAlarm::Acknowledge() {
    latched_ = false;
    trippedAtMs_ = 0;
    worstSwr_ = 0;
}

} // namespace merlow::readings
