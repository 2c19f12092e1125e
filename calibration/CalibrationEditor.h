#pragma once
// The calibration editor's window: the grid, boxes, selector and buttons
// of one direction's editing session (CalibrationSession), the file questions
// and the boxes the session's flows return.

#include "base/Messages.h"
#include "calibration/CalibrationSession.h"
#include "calibration/UploadHistory.h"
#include "calibration/CalibrationHost.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace merlow::widgets {
class CalibrationPlot;
class LedCounter;
} // namespace merlow::widgets

namespace merlow::calibration {

class ReferenceCapturePanel;

// What the editor asks of the desktop; unset, the real file dialogs. An
// empty answer is a cancel.
struct CalEditorServices {
    using FileQuestion = std::function<QString(const QString& title, const QString& start)>;
    FileQuestion askSaveFile;
    FileQuestion askOpenFile;
    QString uploadHistory = UploadHistory::UserFile(); // where each upload is noted
};

class CalibrationEditor : public QDialog {
    Q_OBJECT
public:
    CalibrationEditor(CalibrationHost& host, CalDirection direction, const CalEditorSettings& settings,
                      const MessageHandler& messages, QWidget* parent = nullptr, CalEditorServices services = {});
    ~CalibrationEditor() override;

    // The editor's state and flows; its Settings are what the editor hands
    // back when it closes.
    CalibrationSession& Session() { return session_; }

    void Prepare();

protected:
    void showEvent(QShowEvent* event) override; // the first showing starts a new calibration
    void done(int result) override;             // keeps the place, however closed
    void keyPressEvent(QKeyEvent* event) override;

private:
    CalEditorServices services_;
    void UpdateCaption();
    void PlaceFrameAsStored();

    // What the timer, the grid, the buttons and the selector run: reached
    // through them only.
    void ShowLiveCount();
    void CaptureCurrentRow();
    void NewCalibration();
    void OpenFile();
    bool SaveFile(); // true once the file is written
    void ShowNormalised();
    void SelectionChanged();
    void SendToModule();
    void NoteUpload(int32_t checksum, const UploadExchangeResult& result, const MessageRequest& verdict);
    void ShowHelp();

    // The display selector: 0 "Data as entered", 1 "Data normalised".
    // Setting it runs the click handler when the selection changes.
    int Selection() const;
    void SetSelection(int item);

    void BuildControls();
    QWidget* BuildSideControls();
    QGridLayout* BuildButtons(QWidget* side);
    QGridLayout* BuildBoxes(QWidget* side);
    QWidget* BuildSelector(QWidget* side);
    QWidget* BuildMeasureColumn();
    QWidget* BuildReferencePanel(QWidget* parent);
    void TakeReferencePoint(int32_t adc, double watts);
    QString AskFile(bool save, const QString& title, const QString& start);
    void ShowBox(const OptionalMessage& message);
    void ShowSession();
    void ShowFields();
    void RefreshPlot();
    QString DialogFilter() const;
    void LimitComment();
    void SetCommandsEnabled(bool enabled);
    bool MayClose();

    CalibrationHost& host_;
    CalibrationSession session_;
    MessageHandler messages_;
    bool shownOnce_ = false;
    bool uploading_ = false;
    bool showing_ = false; // widgets being set from the session
    bool capturedUnsaved_ = false; // auto capture filled rows not yet in a file
    QString commentShown_;
    QList<QWidget*> commands_; // what could start an exchange or close the window
    QSortFilterProxyModel* proxy_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* heading_ = nullptr;
    QPushButton* normaliseButton_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QDoubleSpinBox* wattsPerLed_ = nullptr;
    QDoubleSpinBox* wattsPerDb_ = nullptr;
    QDoubleSpinBox* mismatchWatts_ = nullptr;
    QLabel* mismatchLabel_ = nullptr;
    widgets::LedCounter* liveCount_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QButtonGroup* selector_ = nullptr;
    widgets::CalibrationPlot* plot_ = nullptr;
    ReferenceCapturePanel* referencePanel_ = nullptr;
    QTimer* liveCountTimer_ = nullptr; // named, so that tests may shorten its interval
};

} // namespace merlow::calibration
