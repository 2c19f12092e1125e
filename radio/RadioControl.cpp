/*
 * Connects a polled radio to the status bar and to the choice of calibration set. The worker
 * reports each frequency, or that the radio is silent; with band follow on, the frequency goes
 * through BandFollow, and the step it returns is turned into signals to use a set, upload it or
 * call an upload off. Forward power comes in separately and holds an upload back. The sets are
 * read again when their file changes.
 */
#include "radio/RadioControl.h"

#include "radio/Bands.h"
#include "radio/RadioDialog.h"
#include "radio/RigUrl.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

namespace merlow::radio {

RadioControl::RadioControl(QStatusBar* statusBar, QWidget* window, QString setsFolder)
    : QObject(window), window_(window), setsFolder_(std::move(setsFolder)), sets_(setsFolder_) {
    action_ = new QAction(QStringLiteral("&Radio\u2026"), this);
    action_->setObjectName(QStringLiteral("Menu_Radio"));
    connect(action_, &QAction::triggered, this, &RadioControl::Choose);
    item_ = new QLabel(window);
    item_->setObjectName(QStringLiteral("RadioStatus"));
    item_->hide();
    statusBar->addPermanentWidget(item_);
    connect(&worker_, &RadioWorker::FrequencyRead, this, &RadioControl::ShowFrequency);
    connect(&worker_, &RadioWorker::NotAnswering, this, &RadioControl::ShowNotAnswering);
    connect(&worker_, &RadioWorker::UnkeyDone, this, &RadioControl::Unkeyed);
}

RadioControl::~RadioControl() = default;

void RadioControl::Apply(const RadioSettings& settings) {
    settings_ = settings;
    worker_.Stop();
    // A fresh follower forgets the set in use and the last upload, so the first frequency inside a
    // set's range announces that set again. Uploads need both settings on.
    follow_ = BandFollow(settings.FollowBand && settings.UploadOnBandChange);
    const Result<RigUrl> url = ParseRigUrl(settings.Url);
    item_->setVisible(url.has_value());
    // Zero stands for no known frequency; it goes out before the worker starts, so that the
    // previous radio's value does not linger.
    emit Frequency(0);
    if (!url)
        return;
    // An invalid time makes the next check load the sets whatever the file's date.
    setsLoaded_ = {};
    ReloadSetsIfChanged();
    item_->setText(QStringLiteral("Radio: ") + url->Where());
    item_->setToolTip(QString());
    worker_.Start(*url, std::chrono::milliseconds(settings.PollMs));
}

void RadioControl::Choose() {
    RadioDialog dialog(settings_, window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Apply(dialog.Chosen());
    emit SettingsChanged(settings_);
}

void RadioControl::ReloadSetsIfChanged() {
    // The time is taken before loading: if the file is written in between, the older time is
    // remembered and the next check loads it again.
    const QDateTime changed = QFileInfo(setsFolder_ + QStringLiteral("/sets.json")).lastModified();
    if (setsLoaded_.isValid() && changed == setsLoaded_)
        return;
    setsLoaded_ = changed.isValid() ? changed : QDateTime::fromMSecsSinceEpoch(0);
    const Result<> loaded = sets_.Load();
    QStringList problems = sets_.Unreadable();
    // The load error goes ahead of the sets' own problems. With neither, the joined text is empty
    // and clears the tooltip.
    if (!loaded)
        problems.prepend(loaded.error());
    item_->setToolTip(problems.join(u'\n'));
}

void RadioControl::ShowFrequency(double hz) {
    emit Frequency(hz);
    // Without band follow the sets play no part; the label just names the frequency and its
    // amateur band, if it has one.
    if (!settings_.FollowBand) {
        const Band* band = BandOf(hz);
        item_->setText(MegahertzText(hz) + (band ? QStringLiteral(" · ") + band->name : QString()));
        return;
    }
    // Checked at each frequency, so edited sets take effect without a restart.
    ReloadSetsIfChanged();
    const BandFollow::Step step = follow_.TakeFrequency(hz, QDateTime::currentMSecsSinceEpoch(), sets_);
    item_->setText(step.status);
    // The step carries only a name. A change of set and an upload never come in the same step, as
    // a new set first has to settle.
    if (step.useSet)
        if (const calibration::CalibrationSet* set = sets_.Find(*step.useSet))
            emit UseSet(*set);
    if (step.uploadCalledOff)
        emit UploadCalledOff();
    // With a set entered at 10000 ms, the first frequency read at 15000 ms or later brings the
    // upload; a carrier at 12000 ms moves that to 17000 ms.
    if (step.uploadSet)
        if (const calibration::CalibrationSet* set = sets_.Find(*step.uploadSet))
            emit UploadSet(*set);
}

void RadioControl::TakeForwardWatts(double watts, double armWatts) {
    // The same clock as in ShowFrequency, because the follower subtracts one time from the other.
    follow_.TakeForwardWatts(watts, armWatts, QDateTime::currentMSecsSinceEpoch());
}

void RadioControl::ShowNotAnswering(const QString& why) {
    // The follower is left as it is, so the last set stays in use while the radio is silent.
    emit Frequency(0);
    item_->setText(QStringLiteral("Radio: not answering"));
    item_->setToolTip(why);
}

} // namespace merlow::radio
