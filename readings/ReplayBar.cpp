/*
 * Lays out the replay window and turns clicks, slider moves and closing into signals; the playing
 * itself is left to whoever receives them. Begin fits the slider to a recording, then ShowPlace
 * and ShowPlaying follow the playback.
 */
#include "readings/ReplayBar.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace merlow::readings {

ReplayBar::ReplayBar(QWidget* parent)
    : QWidget(parent, Qt::Tool), file_(new QLabel(this)), time_(new QLabel(this)),
      slider_(new QSlider(Qt::Horizontal, this)), playPause_(new QPushButton(this)),
      stop_(new QPushButton(QStringLiteral("Stop"), this)) {
    setObjectName(QStringLiteral("ReplayBar"));
    setWindowTitle(QStringLiteral("Replay"));
    file_->setObjectName(QStringLiteral("ReplayFile"));
    time_->setObjectName(QStringLiteral("ReplayTime"));
    slider_->setObjectName(QStringLiteral("ReplaySlider"));
    slider_->setMinimumWidth(320);
    playPause_->setObjectName(QStringLiteral("ReplayPlayPause"));
    stop_->setObjectName(QStringLiteral("ReplayStop"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(time_, 1);
    buttons->addWidget(playPause_);
    buttons->addWidget(stop_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file_);
    layout->addWidget(slider_);
    layout->addLayout(buttons);
    connect(slider_, &QSlider::valueChanged, this, &ReplayBar::SeekRequested);
    connect(playPause_, &QPushButton::clicked, this, &ReplayBar::PlayPauseClicked);
    connect(stop_, &QPushButton::clicked, this, &ReplayBar::StopClicked);
}

void ReplayBar::Begin(const QString& fileName, int frames) {
    file_->setText(fileName);
    // Blocked before the range is set, because a shorter range can already move the value and so
    // send a seek.
    const QSignalBlocker quiet(slider_);
    // Positions are frame indexes: 200 frames give 0 to 199, none gives 0 to 0.
    slider_->setRange(0, std::max(0, frames - 1));
    slider_->setValue(0);
    // A twentieth of the recording, 10 for 200 frames; 15 frames would give 0, hence the minimum
    // of 1.
    slider_->setPageStep(std::max(1, frames / 20));
}

void ReplayBar::ShowPlace(int index, const QByteArray& timeText) {
    // Unblocked, each place shown while playing would come back to ReplayControl as a seek,
    // replaying the frame and restarting its clock.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(index);
    time_->setText(QString::fromLatin1(timeText));
}

void ReplayBar::ShowPlaying(bool playing) {
    playPause_->setText(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void ReplayBar::closeEvent(QCloseEvent* event) {
    event->ignore(); // the replay hides the bar when it stops
    emit StopClicked();
}

} // namespace merlow::readings
