#pragma once
// The calibration editor of one direction: captured ADC counts and typed
// watts in 32 rows, the LED scaling, the normalised view, files, and the
// upload to the module.

#include "calibration/TCalGridModel.h"
#include "calibration/UCalibrationHost.h"
#include "calibration/UNormalise.h"
#include "calibration/UUpload.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QButtonGroup;
class QDoubleSpinBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace merlow {

class TCalibrationPlot;
class TLedCounter;

class TfrmCal : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCal(TCalibrationHost& host, QWidget* parent = nullptr);
    ~TfrmCal() override;

    int Direction = 0; // 0 forward, 1 reflected; set before Prepare
    CalibrationRecord EnteredRecord;
    CalibrationRecord NormalisedRecord;
    LedThresholdSet Thresholds{};
    LedThresholdSet ThresholdsX10{};
    bool NormalisedShown = false;
    int32_t LiveAdc = 0;
    QString FileName;

    // Seams: the file dialogs (empty answer: cancelled) and the upload's
    // pacing, so that tests need no dialog and no 17-second wait.
    using FileQuestion = std::function<QString(const QString& title, const QString& start)>;
    FileQuestion AskSaveFile;
    FileQuestion AskOpenFile;
    UploadTiming Timing;

    void Prepare();
    void NewCalibration();
    void GridToRecord();
    void RecordToGrid(const CalibrationRecord& record);
    void UpdateCaption();

    // Handlers.
    void TimerAdcTimer();
    void dxDBGridCalDblClick();
    void RzBitBtn_NewClick();
    void RzBitBtn_OpenClick();
    void RzBitBtn_SaveClick();
    void RzBitBtn_CalClick();
    void RzRadioGroup_CalABClick();
    void RzBitBtn_VantorClick();
    void RzBitBtn_HelpClick();

    // The display selector: 0 "Data as entered", 1 "Data normalised".
    // Setting it runs the click handler when the selection changes.
    int Selection() const;
    void SetSelection(int item);

    TCalGridModel* Model() const { return model_; }
    QTableView* Grid() const { return dxDBGridCal; }

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    void done(int result) override;             // FormClose, however closed
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildSideControls();
    bool RunNormalise();
    QString StartPath() const;
    void RememberFile(const QString& path);
    void RefreshPlot();
    CalibrationRecord RecordFromGrid(CalibrationRecord record) const;
    QString DialogFilter() const;
    void LimitComment();
    void SetCommandsEnabled(bool enabled);

    TCalibrationHost& host_;
    bool shownOnce_ = false;
    bool uploading_ = false;
    QString commentShown_;
    QList<QWidget*> commands_; // what could start an exchange or close the window
    TCalGridModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    QTableView* dxDBGridCal = nullptr;
    QLabel* RzLabel_Heading = nullptr;
    QPushButton* RzBitBtn_Cal = nullptr;
    QPushButton* RzBitBtn_Vantor = nullptr;
    QDoubleSpinBox* RzSpinEdit_WattsLed = nullptr;
    QDoubleSpinBox* RzSpinEdit_WattsdB = nullptr;
    QDoubleSpinBox* RzSpinEdit_MismatchWatts = nullptr;
    QLabel* RzLabel_WattsLab = nullptr;
    TLedCounter* RzLEDDisplay = nullptr;
    QPlainTextEdit* RzMemo_Comment = nullptr;
    QButtonGroup* RzRadioGroup_CalAB = nullptr;
    TCalibrationPlot* Plot = nullptr;
    QTimer TimerAdc;
};

} // namespace merlow
