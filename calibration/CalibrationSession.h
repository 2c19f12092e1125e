#pragma once
// The calibration editor without its window: the records of one direction,
// the grid's table, the boxes beside it, and every flow of the editor. Flows
// that need the user's attention return the box to show; the window shows
// it and asks the file questions.

#include "calibration/CalibrationGridModel.h"
#include "calibration/CalDirection.h"
#include "calibration/Normalise.h"
#include "calibration/ReferenceMeter.h"
#include "calibration/Upload.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace merlow::calibration {

// What the editor needs of the settings, and hands back changed.
struct CalEditorSettings {
    QString CalFile;  // this direction's file: where the file dialogs start
    int32_t Left = 0; // the window's place
    int32_t Top = 0;
    ReferenceSettings Reference = {}; // the reference meter points are captured against
};

// The boxes beside the grid, as shown; the comment's lines end in "\n".
struct CalEditFields {
    double WattsLed = 2.0;
    double WattsdB = 0.40;
    double MismatchWatts = 4.0;
    QString Comment;
};

using OptionalMessage = std::optional<MessageRequest>;

// What goes to the module, or why nothing does.
struct CalUploadStart {
    std::optional<UploadBuffer> Upload; // set when it may be sent
    OptionalMessage Message;             // the box when it may not
};

// The selector's two items.
enum CalView { ViewEntered = 0, ViewNormalised = 1 };

class CalibrationSession : public QObject {
    Q_OBJECT
public:
    CalibrationSession(CalDirection direction, const CalEditorSettings& settings, QObject* parent = nullptr);

    const CalDirection Direction;
    CalibrationRecord EnteredRecord;
    CalibrationRecord NormalisedRecord;
    LedThresholdSet Thresholds{};
    LedThresholdSet ThresholdsX10{};
    bool NormalisedShown = false;
    int32_t LiveAdc = 0; // the last count the main window holds
    QString FileName = QStringLiteral("untitled");
    CalEditFields Fields;        // kept current by the window
    CalEditorSettings Settings;  // handed back when the editor closes
    UploadTiming Timing;

    CalibrationGridModel& Model() { return model_; }
    const CalibrationGridModel& Model() const { return model_; }
    int Selection() const { return selection_; }
    bool CaptureEnabled() const { return !NormalisedShown; }

    // "New cal.": 32 empty rows, the default figures, no comment.
    void NewCalibration();
    void GridToRecord();
    void RecordToGrid(const CalibrationRecord& record);
    // A double-click on row `id`: the live count, or 0 for the zero point.
    void Capture(int id);
    // A point measured against a reference meter, into the first row after
    // row 1 that holds neither a count nor watts, moved up past the rows
    // above it of higher counts (watts in hundredths, as the record holds
    // them); the id of the row it went to, or 0 when none is free.
    int FillNextFreeRow(int32_t adc, double watts);
    // The selector moved to `view`; on a failed normalisation it is back
    // on the entered data and the box says why.
    OptionalMessage Select(int view);
    // Before the save question: the table is normalised (a failure is
    // shown, the file keeps the earlier derived fields).
    OptionalMessage PrepareSave();
    OptionalMessage SaveTo(const QString& path);
    // Where the save question starts: this direction's file, unless it lies
    // in the read-only data folder or a folder the user cannot write; then
    // the same name in the user's calibration folder, created here.
    QString SaveStart() const;
    OptionalMessage OpenFrom(const QString& path);
    // The normalised view's table to the module, in two halves for an
    // exchange that runs on the serial worker (UploadJob): the message (none
    // unless the normalised view is shown and the message fits), and the box
    // for what came of it.
    CalUploadStart PrepareUpload() const;
    static MessageRequest UploadVerdict(const UploadBuffer& upload, const UploadExchangeResult& result);

    // The points as typed so far and the table they normalise to.
    void PlotData(QVector<QPointF>& points, QVector<QPointF>& table) const;

signals:
    // The boxes beside the grid were set from a record.
    void FieldsChanged();

private:
    CalibrationRecord RecordFromGrid(CalibrationRecord record) const;
    OptionalMessage RunNormalise();

    CalibrationGridModel model_;
    int selection_ = ViewEntered;
};

} // namespace merlow::calibration
