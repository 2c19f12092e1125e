#pragma once
// File ▸ Replay recording…: drives the display from a recording of raw
// counts at its recorded pace, through the reading source, which shows them
// with the status "Replay" in place of the live readings until the replay
// stops. A small bar shows the place in the recording with a slider to move
// it, pause and stop.

#include "base/Messages.h"
#include "readings/RawRecording.h"
#include "readings/ReadingSource.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>


class QAction;
class QWidget;

namespace merlow::readings {

class ReplayBar;

class ReplayControl : public QObject {
    Q_OBJECT
public:
    ReplayControl(ReadingSource& source, const MessageHandler& messages, QWidget* window);
    ~ReplayControl() override;

    QAction* Action() const { return action_; }
    bool Replaying() const { return !frames_.empty(); }
    // Plays `path`, a recording or a reading log, from its start (what the
    // command does once a file is chosen); false, after saying why, when it
    // is neither. A last row cut short is left out with a warning.
    bool Open(const QString& path);
    // Back to the live polls.
    void Stop();

    ReplayBar* Bar() const { return bar_; }

private:
    void Choose();
    void Tick();
    void SeekTo(int index);
    void SetPlaying(bool playing);
    void EmitFrame(size_t index);

    ReadingSource& source_;
    MessageHandler messages_;
    QWidget* window_;
    QAction* action_;
    ReplayBar* bar_;
    std::vector<RawFrame> frames_;
    size_t next_ = 0;           // the next frame to show
    qint64 startRecordedMs_ = 0; // the recorded time when playClock_ started
    QElapsedTimer playClock_;
    QTimer tick_;
};

} // namespace merlow::readings
