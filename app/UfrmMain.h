#pragma once
// The main window: live power, SWR and bars from the module, the two
// calibrations in use, and the menu that opens every other window.

#include "base/UCalibrationRecord.h"
#include "calibration/CalibrationHost.h"
#include "help/HtmlHelp.h"
#include "link/ComPort.h"
#include "link/MeterLink.h"
#include "link/SerialWorker.h"
#include "config/ProgramSettings.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

class QAction;
class QGridLayout;
class QLabel;
class QMenu;

namespace merlow::widgets {
class BarMeter;
class ClockPane;
class LedCounter;
class ScaleColumn;
} // namespace merlow::widgets

namespace merlow {

inline QString TempFolderFailedText(const QString& folder, const QString& why) {
    return QStringLiteral("Failed to create the temporary folder ") + folder + QStringLiteral(": ") + why;
}

class TAboutBox;

class TfrmMain : public QMainWindow, public calibration::CalibrationHost {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr); // FormCreate
    ~TfrmMain() override;

    // State the other windows read.
    CalibrationRecord FwdCal;
    CalibrationRecord RefCal;
    int32_t FwdAdc() const { return lastPoll_.FwdAdc; }
    int32_t RefAdc() const { return lastPoll_.RefAdc; }
    bool NoValidData() const { return lastPoll_.NoValidData; }

private:
    link::ComPort port_; // used on the serial worker's thread only
    link::PollOutcome lastPoll_;

public:
    // The port's thread with its poll loop; what it reports comes back here.
    link::SerialWorker Poller;
    help::HtmlHelp HtmlHelp;
    QTimer Timer_Startup;
    TAboutBox* AboutBox = nullptr;

    // What the calibration editor reads and drives.
    int32_t LiveAdc(calibration::CalDirection direction) const override {
        return direction == calibration::CalDirection::Forward ? FwdAdc() : RefAdc();
    }
    bool NoValidReading() const override { return NoValidData(); }
    link::SerialWorker& Serial() override { return Poller; }
    help::HtmlHelp& Help() override { return HtmlHelp; }

    void LoadCalibrationFiles();
    void UpdateScaleLabels();
    void ResetDisplay();
    void SetComPort();
    // A port chosen in the port dialog: stored, then opened in place of the
    // one in use.
    void ChangePort(const QString& name);
    void Timer_StartupTimer();

    // Menu commands.
    void Menu_ForwardcalibrationClick();
    void Menu_ReflectedCalibrationClick();
    void Menu_CalSummaryClick();
    void Menu_comselClick();
    void Internetupdates1Click();
    void Help2Click();
    void About1Click();

    // The settings, read from the store when the window is made; each window
    // it opens is handed its part and hands it back to be stored.
    const config::ProgramSettings& Settings() const { return settings_; }
    // The summary's temporary file, named once the window has been shown.
    const QString& SummaryTempFile() const { return summaryTempFile_; }

    // The window's font, for fitting file paths into the labels.
    static constexpr int kCalFileLabelWidth = 390;

protected:
    void showEvent(QShowEvent* event) override;  // FormShow, first time
    void closeEvent(QCloseEvent* event) override; // FormClose

private:
    void BuildMenu();
    void PlaceFrameAsStored();
    QWidget* BuildMeterPanel();
    void BuildMeterColumns(QWidget* panel, QGridLayout* grid);
    void BuildReadouts(QWidget* panel, QGridLayout* grid);
    void BuildStatusBar();
    void ShowView(const link::MeterView& view);
    void ShowPoll(const link::PollOutcome& outcome);
    void ShowPortFailure(const QString& errorText);
    void ShowPortOpened(bool opened, const QString& reason, const QString& hint);
    void ShowPortInUse();
    void ApplyView();
    void OpenCalibrationEditor(calibration::CalDirection direction);
    QString CalFileText(const QString& prefix, const QString& path) const;

    // A store that could not be created or saved is said at once: the user
    // would otherwise find the old values at the next start.
    void SayIfFailed(const QString& warning);

    config::ProgramSettings settings_;
    QString tempFolder_;
    QString summaryTempFile_;
    bool shown_ = false;
    QString openingPort_; // the name SetComPort asked the worker to open
    // The display follows the readings at most 20 times a second: a poll
    // every 15 ms would otherwise repaint for changes no eye can follow.
    static constexpr int kDisplayRefreshMs = 50;
    link::MeterView pendingView_;
    bool viewPending_ = false;
    QTimer displayRefresh_;
    QElapsedTimer lastApplied_;
    QChar decimalSeparator_;

    widgets::BarMeter* RzMeter_Fwd = nullptr;
    widgets::BarMeter* RzMeter_Ref = nullptr;
    widgets::BarMeter* RzMeter_RefS = nullptr;
    widgets::BarMeter* RzMeter_SWR = nullptr;
    widgets::ScaleColumn* ScaleF = nullptr;
    widgets::ScaleColumn* ScaleR = nullptr;
    widgets::ScaleColumn* ScaleRS = nullptr;
    QLabel* RzLabel_Wfwd = nullptr;
    QLabel* RzLabel_Wref = nullptr;
    QLabel* RzLabel_swr = nullptr;
    widgets::LedCounter* RzLEDDisplay_ADfwd = nullptr;
    widgets::LedCounter* RzLEDDisplay_ADref = nullptr;
    QLabel* RzLabel_FwdCalFile = nullptr;
    QLabel* RzLabel_RefCalFile = nullptr;
    QLabel* RzStatusPane_left = nullptr;
    QLabel* RzStatusPane_Middle = nullptr;
    widgets::ClockPane* RzClockStatus1 = nullptr;
    QMenu* Menu_Calibration = nullptr;
};

} // namespace merlow
