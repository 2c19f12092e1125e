#pragma once
// The calibration editor's window: the grid, boxes, selector and buttons
// of one direction's editing session (UCalEditSession), the file questions
// and the boxes the session's flows return.

#include "calibration/UCalEditSession.h"
#include "calibration/UCalibrationHost.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QButtonGroup;
class QDoubleSpinBox;
class QGridLayout;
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
    TfrmCal(TCalibrationHost& host, CalDirection direction, const CalEditorSettings& settings,
            QWidget* parent = nullptr);
    ~TfrmCal() override;

    // The editor's state and flows; its Settings are what the editor hands
    // back when it closes.
    TCalEditSession& Session() { return session_; }

    // Seam: the file dialogs (empty answer: cancelled), so that tests need
    // no dialog.
    using FileQuestion = std::function<QString(const QString& title, const QString& start)>;
    FileQuestion AskSaveFile;
    FileQuestion AskOpenFile;

    void Prepare();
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

    TCalGridModel* Model() { return &session_.Model(); }
    QTableView* Grid() const { return dxDBGridCal; }

protected:
    void showEvent(QShowEvent* event) override; // FormShow
    void done(int result) override;             // FormClose, however closed
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildSideControls();
    QGridLayout* BuildButtons(QWidget* side);
    QGridLayout* BuildBoxes(QWidget* side);
    QWidget* BuildSelector(QWidget* side);
    QString AskFile(bool save, const QString& title, const QString& start);
    void ShowBox(const OptionalMessage& message);
    void ShowSession();
    void ShowFields();
    void RefreshPlot();
    QString DialogFilter() const;
    void LimitComment();
    void SetCommandsEnabled(bool enabled);

    TCalibrationHost& host_;
    TCalEditSession session_;
    bool shownOnce_ = false;
    bool uploading_ = false;
    bool showing_ = false; // widgets being set from the session
    QString commentShown_;
    QList<QWidget*> commands_; // what could start an exchange or close the window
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
