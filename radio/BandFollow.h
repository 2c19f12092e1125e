#pragma once
// Band follow: from each frequency the radio reports, which calibration set
// converts the readings and what the status bar says; and, where the user
// wants it, when a band's set goes up to the module: once the frequency has
// stayed in the set's range for a while (5 s) with the forward power below
// the alarm's arming level all that time, never during a carrier.

#include "calibration/CalibrationSets.h"

#include <QString>

#include <optional>

namespace merlow::radio {

inline constexpr qint64 kUploadSettleMs = 5000;

class BandFollow {
public:
    struct Step {
        QString status;                    // "14.205 MHz · 20 m", "no set for 10.120 MHz · 30 m"
        std::optional<QString> useSet;     // the set to convert with from now on, when that changed
        std::optional<QString> uploadSet;  // the set to upload now
        bool uploadCalledOff = false;      // a pending upload's band was left
    };

    // With upload on band change or without.
    explicit BandFollow(bool uploadOnBandChange = false) : upload_(uploadOnBandChange) {}

    // The radio read `hz` at `nowMs`; `sets` as they stand.
    Step TakeFrequency(double hz, qint64 nowMs, const calibration::CalibrationSets& sets);
    // A reading's forward watts at `nowMs`: a carrier restarts the wait.
    void TakeForwardWatts(double watts, double armWatts, qint64 nowMs);
    // The set in use; empty before the first frequency in a set's range.
    const QString& SetInUse() const { return inUse_; }

private:
    // An upload of the set in use is waiting for the band to settle.
    bool UploadPending() const { return upload_ && quietSinceMs_ >= 0 && inUse_ != uploaded_; }

    bool upload_;
    QString inUse_;
    QString uploaded_;          // the last set uploaded (or tried): the module holds it
    qint64 quietSinceMs_ = -1;  // in the set's range, without a carrier, since
};

} // namespace merlow::radio
