#include "radio/BandFollow.h"

#include "radio/Bands.h"

namespace merlow::radio {

BandFollow::Step BandFollow::TakeFrequency(double hz, qint64 nowMs, const calibration::CalibrationSets& sets) {
    Step step;
    const calibration::CalibrationSet* set = sets.SetFor(hz);
    const Band* band = BandOf(hz);
    const QString where = MegahertzText(hz);
    if (!set) {
        step.status = QStringLiteral("no set for ") + where + (band ? QStringLiteral(" · ") + band->name : QString());
        // The last pair stays; a pending upload is called off.
        step.uploadCalledOff = UploadPending();
        quietSinceMs_ = -1;
        return step;
    }
    step.status = where + QStringLiteral(" · ") + set->name;
    if (set->name == inUse_ && quietSinceMs_ < 0 && inUse_ != uploaded_)
        quietSinceMs_ = nowMs; // back in range after a frequency outside every set
    if (set->name != inUse_) {
        step.uploadCalledOff = UploadPending();
        inUse_ = set->name;
        step.useSet = inUse_;
        quietSinceMs_ = nowMs;
        return step;
    }
    if (UploadPending() && nowMs - quietSinceMs_ >= kUploadSettleMs) {
        step.uploadSet = inUse_;
        uploaded_ = inUse_;
        quietSinceMs_ = -1;
    }
    return step;
}

void BandFollow::TakeForwardWatts(double watts, double armWatts, qint64 nowMs) {
    if (watts >= armWatts && quietSinceMs_ >= 0)
        quietSinceMs_ = nowMs; // a carrier: the quiet starts again after it
}

} // namespace merlow::radio
