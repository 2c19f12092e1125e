#pragma once
// The radio from the main window: Setup ▸ Radio…, the frequency and band on
// the status bar ("14.205 MHz · 20 m", or "Radio: not answering" with the
// reason in its tooltip), and band follow: the calibration set whose range
// holds the frequency is handed to the window to convert with.

#include "calibration/CalibrationSets.h"
#include "radio/BandFollow.h"
#include "radio/RadioSettings.h"
#include "radio/RadioWorker.h"

#include <QDateTime>
#include <QObject>

class QAction;
class QLabel;
class QStatusBar;
class QWidget;

namespace merlow::radio {

class RadioControl : public QObject {
    Q_OBJECT
public:
    // `setsFolder`: where the calibration sets are kept.
    RadioControl(QStatusBar* statusBar, QWidget* window,
                 QString setsFolder = calibration::CalibrationSets::UserFolder());
    ~RadioControl() override;

    QAction* Action() const { return action_; }
    // Starts, restarts or stops following the radio as the settings say.
    void Apply(const RadioSettings& settings);
    // The set whose pair converts now; empty when none does.
    const QString& SetInUse() const { return follow_.SetInUse(); }
    bool Following() const { return worker_.Running(); }
    // Has the radio stop transmitting at once; Unkeyed says how it went.
    void Unkey() { worker_.Unkey(); }
    // A live reading's forward watts: a carrier holds an upload on band
    // change back until the band has been quiet for a while.
    void TakeForwardWatts(double watts, double armWatts);

signals:
    // Chosen in the dialog: for the window to store.
    void SettingsChanged(const merlow::radio::RadioSettings& settings);
    // From the next reading on, the readings are converted with this pair.
    void UseSet(const merlow::calibration::CalibrationSet& set);
    void Unkeyed(bool done, const QString& why);
    // Upload on band change: the band's set is due at the module; or the
    // band was left before its upload began.
    void UploadSet(const merlow::calibration::CalibrationSet& set);
    void UploadCalledOff();
    // The radio's frequency as read; 0 once it does not answer or is gone.
    void Frequency(double hz);

private:
    void Choose();
    void ShowFrequency(double hz);
    void ShowNotAnswering(const QString& why);
    // The sets as they are now on disk (another program may change them).
    void ReloadSetsIfChanged();

    QWidget* window_;
    QAction* action_;
    QLabel* item_;
    RadioSettings settings_;
    QString setsFolder_;
    calibration::CalibrationSets sets_;
    QDateTime setsLoaded_; // the index's time when it was read
    BandFollow follow_;
    RadioWorker worker_;
};

} // namespace merlow::radio
