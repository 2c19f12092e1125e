#pragma once
// Where a reading is made: the module's polls, or a recording's frames while
// one plays, become readings through the pair of calibrations in use and the
// SWR alarm of their stream. Everything that follows readings (display, log,
// history, publishing, merlowctl monitor) takes them from here; none needs a
// window.
//
// The live stream and a replay each have their own alarm, so that a replay
// neither breaks nor trips the alarm of the module's readings.

#include "base/CalibrationRecord.h"
#include "link/MeterLink.h"
#include "readings/RawRecording.h"
#include "readings/Reading.h"
#include "readings/SwrAlarm.h"

#include <QObject>

namespace merlow::readings {

class ReadingSource : public QObject {
    Q_OBJECT
public:
    explicit ReadingSource(QObject* parent = nullptr);

    // The records the counts are converted with from the next reading on
    // (copies: whoever loaded them may change their own at any time).
    void SetCalibrations(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal);
    const CalibrationRecord& FwdCal() const { return fwdCal_; }
    // The radio's frequency, carried by the live readings from the next one
    // on; 0 when there is no radio or it does not answer.
    void SetFrequency(double hz) { frequencyHz_ = hz; }
    const CalibrationRecord& RefCal() const { return refCal_; }

    void ConfigureAlarm(bool on, double thresholdSwr, double armWatts);
    // The alarm is seen: unlatched in both streams.
    void AcknowledgeAlarm();

    // The module's polls, as the serial worker hands them over, and the end
    // of each hand-over.
    void TakeLive(const link::PollOutcome& poll);
    void LiveDelivered();

    // A recording drives what is shown in place of the module from
    // BeginReplay to EndReplay; the live readings go on meanwhile.
    void BeginReplay();
    void TakeReplayed(const RawFrame& frame);
    void ReplayDelivered();
    void EndReplay();
    bool Replaying() const { return replaying_; }

    // The reading made last from the module's polls.
    const Reading& LastLive() const { return lastLive_; }

signals:
    // Every reading of the module's, too few bytes included.
    void Live(const merlow::readings::Reading& reading);
    // What the display follows: the live readings, or while a recording
    // plays its readings; ShownDelivered after each batch.
    void Shown(const merlow::readings::Reading& reading);
    void ShownDelivered();

private:
    struct Stream {
        LinkState link = LinkState::NotYet;
        SwrAlarm alarm;
    };
    Reading Make(const link::PollOutcome& poll, Stream& stream) const;

    CalibrationRecord fwdCal_;
    CalibrationRecord refCal_;
    double frequencyHz_ = 0;
    Stream live_, replay_;
    Reading lastLive_;
    bool replaying_ = false;
};

} // namespace merlow::readings
