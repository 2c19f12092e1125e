#pragma once
// The main window: live power, SWR and bars from the module, the two
// calibrations in use, and the menu that opens every other window.

#include "base/CalibrationRecord.h"
#include "base/Messages.h"
#include "calibration/CalibrationHost.h"
#include "calibration/CalibrationSets.h"
#include "calibration/Upload.h"
#include "help/HtmlHelp.h"
#include "link/ComPort.h"
#include "link/MeterLink.h"
#include "link/SerialWorker.h"
#include "config/ProgramSettings.h"
#include "readings/ReadingHistory.h"
#include "readings/ReadingSource.h"
#include "update/UpdateServices.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QSize>
#include <QTimer>

#include <functional>
#include <optional>

class QAction;
class QGridLayout;
class QLabel;
class QMenu;
class QStatusBar;

namespace merlow::widgets {
class BarMeter;
class ClockPane;
class LedCounter;
class ScaleColumn;
} // namespace merlow::widgets

namespace merlow::readings {
class LogControl;
class ReplayControl;
class BenchReadouts;
class HistoryWindow;
} // namespace merlow::readings

namespace merlow::publish {
class PublishControl;
} // namespace merlow::publish

namespace merlow::radio {
class RadioControl;
} // namespace merlow::radio

namespace merlow::app {

inline QString TempFolderFailedText(const QString& folder, const QString& why) {
    return QStringLiteral("Failed to create the temporary folder ") + folder + QStringLiteral(": ") + why;
}

class AboutBox;

// What the main window works with, handed in. The store is the caller's to
// name (implicitly, as tests do); the rest is the real thing unless set.
struct MainWindowServices {
    MainWindowServices(config::SettingsStore settingsStore) : store(std::move(settingsStore)) {}
    config::SettingsStore store;
    link::PollerTiming timing; // of the port's polls
    // The size that window places are pulled back into; unset: the primary
    // screen's (none without a screen).
    std::function<std::optional<QSize>()> screen;
    update::UpdateServices update = update::SystemUpdateServices();
    calibration::UploadTiming uploadTiming; // of uploads of calibration sets
};

class MainWindow : public QMainWindow, public calibration::CalibrationHost {
    Q_OBJECT
public:
    // `messages` shows the boxes of this window and of every window it opens.
    // The settings are loaded from the services' store and saved into it.
    MainWindow(MainWindowServices services, const MessageHandler& messages, QWidget* parent = nullptr);
    ~MainWindow() override;

    // State the other windows read.
    const CalibrationRecord& ForwardCalibration() const { return fwdCal_; }
    const CalibrationRecord& ReflectedCalibration() const { return refCal_; }
    int32_t FwdAdc() const { return lastShown_.FwdAdc; }
    int32_t RefAdc() const { return lastShown_.RefAdc; }
    bool NoValidData() const { return lastShown_.Blank; }

    // What the calibration editor reads and drives; the port's worker and
    // help are the window's own otherwise.
    int32_t LiveAdc(calibration::CalDirection direction) const override {
        return direction == calibration::CalDirection::Forward ? FwdAdc() : RefAdc();
    }
    bool NoValidReading() const override { return NoValidData(); }
    link::SerialWorker& Serial() override { return serialWorker_; }
    help::HtmlHelp& Help() override { return htmlHelp_; }

    // The settings, read from the store when the window is made; each window
    // it opens is handed its part and hands it back to be stored.
    const config::ProgramSettings& Settings() const { return settings_; }
    // The summary's temporary file, named once the window has been shown.
    const QString& SummaryTempFile() const { return summaryTempFile_; }

    // The window's font, for fitting file paths into the labels.
    static constexpr int kCalFileLabelWidth = 390;

protected:
    void showEvent(QShowEvent* event) override; // the first time: start-up work
    void closeEvent(QCloseEvent* event) override; // stores the settings

private:
    CalibrationRecord fwdCal_;
    CalibrationRecord refCal_;
    link::ComPort port_; // used on the serial worker's thread only
    // Where the readings are made; it outlives the worker that feeds it.
    readings::ReadingSource readings_;
    readings::Reading lastShown_;
    // The port's thread with its poll loop; what it reports comes back here.
    link::SerialWorker serialWorker_;
    help::HtmlHelp htmlHelp_;
    QTimer startupTimer_;
    AboutBox* aboutBox_ = nullptr;

    void LoadCalibrationFiles();
    void UpdateScaleLabels();
    void UseCalibrationSet(const calibration::CalibrationSet& set);
    void OpenCalibrationSets();
    void UploadCalibrationSet(const calibration::CalibrationSet& set);
    void ResetDisplay();
    void SetComPort();
    // A port chosen in the port dialog: stored, then opened in place of the
    // one in use.
    void ChangePort(const QString& name);
    void OnStartupTimer();

    // Menu commands: reached through the menu's actions only.
    void OpenForwardCalibration();
    void OpenReflectedCalibration();
    void OpenCalibrationSummary();
    void ChoosePort();
    void OpenInternetUpdates();
    void ShowHelp();
    void ShowAbout();
    void OpenAlarmAndDisplay();
    void ShowHistory();

    void BuildMenu();
    void PlaceFrameAsStored();
    QWidget* BuildMeterPanel();
    void BuildMeterColumns(QWidget* panel, QGridLayout* grid);
    void BuildReadouts(QWidget* panel, QGridLayout* grid);
    void BuildStatusBar();
    void ShowReading(const readings::Reading& reading);
    void ApplyBenchSettings();
    void ShowPoll(const readings::Reading& reading);
    void ShowPendingView();
    void ShowPortFailure(const QString& errorText, bool toldAlready);
    void ShowPortOpened(bool opened, const QString& reason, const QString& hint);
    void ShowPortInUse();
    void ApplyView();
    void OpenCalibrationEditor(calibration::CalDirection direction);
    QString CalFileText(const QString& prefix, const QString& path) const;

    // A store that could not be created or saved is said at once: the user
    // would otherwise find the old values at the next start.
    void SayIfFailed(const Result<>& done);
    // Saves what is asked of the settings, saying so when that fails.
    void Store(config::Stored what);

    MessageHandler messages_;
    MainWindowServices services_;
    config::ProgramSettings settings_;
    QString tempFolder_;
    QString summaryTempFile_;
    bool shown_ = false;
    QString openingPort_; // the name SetComPort asked the worker to open
    // The display follows the readings at most 20 times a second: a poll
    // every 15 ms would otherwise repaint for changes no eye can follow.
    static constexpr int kDisplayRefreshMs = 50;
    readings::Reading pendingReading_;
    bool viewPending_ = false;
    QTimer displayRefresh_;
    QElapsedTimer lastApplied_;
    QChar decimalSeparator_;

    widgets::BarMeter* fwdMeter_ = nullptr;
    widgets::BarMeter* refMeter_ = nullptr;
    widgets::BarMeter* refFineMeter_ = nullptr;
    widgets::BarMeter* swrMeter_ = nullptr;
    widgets::ScaleColumn* fwdScale_ = nullptr;
    widgets::ScaleColumn* refScale_ = nullptr;
    widgets::ScaleColumn* refFineScale_ = nullptr;
    QLabel* fwdWattsLabel_ = nullptr;
    QLabel* refWattsLabel_ = nullptr;
    QLabel* swrLabel_ = nullptr;
    widgets::LedCounter* fwdAdcCounter_ = nullptr;
    widgets::LedCounter* refAdcCounter_ = nullptr;
    QLabel* fwdCalFileLabel_ = nullptr;
    QLabel* refCalFileLabel_ = nullptr;
    QStatusBar* benchLine_ = nullptr; // the log's and the publishing's items
    QLabel* statusLeft_ = nullptr;
    QLabel* statusMiddle_ = nullptr;
    widgets::ClockPane* clock_ = nullptr;
    QMenu* calibrationMenu_ = nullptr;
    // File ▸ Log readings… and File ▸ Replay recording….
    readings::LogControl* log_ = nullptr;
    readings::ReplayControl* replay_ = nullptr;
    // The SWR alarm, peak hold and dBm.
    readings::BenchReadouts* bench_ = nullptr;

    // Every reading of the last minutes, for the history graph.
    readings::ReadingHistory history_;
    readings::HistoryWindow* historyWindow_ = nullptr;
    // Setup ▸ Publishing…: the live readings to an MQTT broker.
    publish::PublishControl* publish_ = nullptr;
    radio::RadioControl* radio_ = nullptr;
};

} // namespace merlow::app
