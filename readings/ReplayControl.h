#pragma once
// File ▸ Replay recording…: drives the display from a recording of raw
// counts at its recorded pace, through the window's calibrations, with the
// status "Replay". It stands between the port's polls and the display: live
// polls pass through unless a recording plays, and the newest of them is
// shown again when it stops. A small bar shows the place in the recording
// with a slider to move it, pause and stop.

#include "base/CalibrationRecord.h"
#include "base/Messages.h"
#include "link/MeterLink.h"
#include "readings/RawRecording.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <optional>

class QAction;
class QWidget;

namespace merlow::readings {

class ReplayBar;

class ReplayControl : public QObject {
    Q_OBJECT
public:
    // The calibrations are read at every frame: a change shows at once.
    ReplayControl(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal, QChar decimalSeparator,
                  const MessageHandler& messages, QWidget* window);
    ~ReplayControl() override;

    QAction* Action() const { return action_; }
    bool Replaying() const { return !frames_.empty(); }
    // Plays `path`, a recording or a reading log, from its start (what the
    // command does once a file is chosen); false, after saying why, when it
    // is neither. A last row cut short is left out with a warning.
    bool Open(const QString& path);
    // Back to the live polls.
    void Stop();

    // The port's polls and hand-overs.
    void Live(const link::PollOutcome& outcome);
    void LiveDelivered();

    ReplayBar* Bar() const { return bar_; }

signals:
    // What the display shows: live polls, or replayed frames; Delivered
    // after each batch, as the serial worker's.
    void Polled(const merlow::link::PollOutcome& outcome);
    void Delivered();

private:
    void Choose();
    void Tick();
    void SeekTo(int index);
    void SetPlaying(bool playing);
    void EmitFrame(size_t index);

    const CalibrationRecord& fwdCal_;
    const CalibrationRecord& refCal_;
    QChar decimalSeparator_;
    MessageHandler messages_;
    QWidget* window_;
    QAction* action_;
    ReplayBar* bar_;
    std::vector<RawFrame> frames_;
    size_t next_ = 0;           // the next frame to show
    qint64 startRecordedMs_ = 0; // the recorded time when playClock_ started
    QElapsedTimer playClock_;
    QTimer tick_;
    std::optional<link::PollOutcome> lastLive_;
};

} // namespace merlow::readings
