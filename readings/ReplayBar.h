#pragma once
// The small window of a replay: the file, the recorded time of the frame
// shown, a slider over the recording, pause/play and stop. Closing it stops
// the replay.

#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;

namespace merlow::readings {

class ReplayBar : public QWidget {
    Q_OBJECT
public:
    explicit ReplayBar(QWidget* parent);

    void Begin(const QString& fileName, int frames);
    // The frame shown, without a SeekRequested.
    void ShowPlace(int index, const QByteArray& timeText);
    void ShowPlaying(bool playing);

    QSlider* Slider() const { return slider_; }

signals:
    void SeekRequested(int index);
    void PlayPauseClicked();
    void StopClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* file_;
    QLabel* time_;
    QSlider* slider_;
    QPushButton* playPause_;
    QPushButton* stop_;
};

} // namespace merlow::readings
