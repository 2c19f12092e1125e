#include "readings/ReplayControl.h"

#include "readings/BenchSettings.h"
#include "readings/ReadingCsv.h"
#include "readings/ReplayBar.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace merlow::readings {
namespace {

// The display shows at most 20 readings a second; frames are handed on at
// about the module's own rate.
constexpr int kTickMs = 15;
// After a stall (a modal box) the frames missed are not all played at once.
constexpr size_t kMostFramesPerTick = 100;
// The window holds a recording whole, to move about in it: some 37 hours at
// the module's rate, 128 MB. merlowctl replay plays any length.
constexpr size_t kMostFrames = size_t(8) << 20;

} // namespace

ReplayControl::ReplayControl(ReadingSource& source, const MessageHandler& messages, QWidget* window)
    : QObject(window), source_(source), messages_(messages),
      window_(window), action_(new QAction(QStringLiteral("&Replay recording\u2026"), this)),
      bar_(new ReplayBar(window)) {
    action_->setObjectName(QStringLiteral("Menu_ReplayRecording"));
    connect(action_, &QAction::triggered, this, &ReplayControl::Choose);
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &ReplayControl::Tick);
    connect(bar_, &ReplayBar::SeekRequested, this, &ReplayControl::SeekTo);
    connect(bar_, &ReplayBar::PlayPauseClicked, this, [this] { SetPlaying(!tick_.isActive()); });
    connect(bar_, &ReplayBar::StopClicked, this, &ReplayControl::Stop);
}

ReplayControl::~ReplayControl() = default;

void ReplayControl::Choose() {
    QFileDialog dialog(window_, QStringLiteral("Replay recording"), DefaultReadingsFolder(),
                       QStringLiteral("Recordings (*.csv);;All files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Open(dialog.selectedFiles().value(0));
}

bool ReplayControl::Open(const QString& path) {
    RecordingContents recording = ReadRecordingFile(path, kMostFrames);
    if (recording.Error.isEmpty() && recording.Frames.empty())
        recording.Error = path + QStringLiteral(" holds no frames");
    if (!recording.Error.isEmpty()) {
        messages_({kMessageTitle, QStringLiteral("Cannot replay: ") + recording.Error, MessageIcon::Error,
                   MessageButtons::Ok});
        return false;
    }
    // A recording cut short plays up to its last whole row.
    if (!recording.Warning.isEmpty())
        messages_({kMessageTitle, QStringLiteral("Replaying all but the end: ") + recording.Warning,
                   MessageIcon::Warning, MessageButtons::Ok});
    frames_ = std::move(recording.Frames);
    source_.BeginReplay();
    bar_->Begin(QFileInfo(path).fileName(), static_cast<int>(frames_.size()));
    bar_->show();
    SeekTo(0);
    SetPlaying(true);
    return true;
}

void ReplayControl::Stop() {
    tick_.stop();
    bar_->hide();
    if (!Replaying())
        return;
    frames_.clear();
    next_ = 0;
    source_.EndReplay();
}

void ReplayControl::EmitFrame(size_t index) { source_.TakeReplayed(frames_[index]); }

void ReplayControl::SeekTo(int index) {
    if (!Replaying())
        return;
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), frames_.size() - 1);
    EmitFrame(at);
    next_ = at + 1;
    startRecordedMs_ = frames_[at].TimeMs;
    playClock_.start();
    LocalClock clock;
    bar_->ShowPlace(static_cast<int>(at), clock.Text(frames_[at].TimeMs));
    source_.ReplayDelivered();
}

void ReplayControl::SetPlaying(bool playing) {
    bar_->ShowPlaying(playing);
    if (!playing) {
        tick_.stop();
        return;
    }
    if (next_ >= frames_.size())
        SeekTo(0); // played to its end: again from the start
    else {
        startRecordedMs_ = frames_[next_ > 0 ? next_ - 1 : 0].TimeMs;
        playClock_.start();
    }
    tick_.start();
}

void ReplayControl::Tick() {
    if (!Replaying())
        return;
    const qint64 now = startRecordedMs_ + playClock_.elapsed();
    size_t due = next_;
    while (due < frames_.size() && frames_[due].TimeMs <= now)
        ++due;
    if (due == next_)
        return;
    for (size_t i = due - next_ > kMostFramesPerTick ? due - kMostFramesPerTick : next_; i < due; ++i)
        EmitFrame(i);
    next_ = due;
    LocalClock clock;
    bar_->ShowPlace(static_cast<int>(due - 1), clock.Text(frames_[due - 1].TimeMs));
    source_.ReplayDelivered();
    if (next_ >= frames_.size())
        SetPlaying(false); // the last frame stays shown
}

} // namespace merlow::readings
