/*
 * Runs one direction's editing session: it moves values between the grid with its boxes and
 * EnteredRecord, derives the normalised table from that record, and serves saving, opening,
 * uploading and plotting. While the entered view is shown the grid may be ahead of EnteredRecord,
 * so flows that depend on the record first call GridToRecord. While NormalisedShown is set the
 * grid holds derived figures, and copying them back would overwrite the entered points. An upload
 * needs a successful Select of the normalised view first, as it sends the record and thresholds
 * left by that step.
 */
#include "calibration/CalibrationSession.h"

#include "base/ProgramFolders.h"

#include <QDir>
#include <QFileInfo>

namespace merlow::calibration {

CalibrationSession::CalibrationSession(CalDirection direction, const CalEditorSettings& settings, QObject* parent)
    : QObject(parent), Direction(direction), Settings(settings) {}

void CalibrationSession::NewCalibration() {
    NormalisedShown = false;
    FileName = QStringLiteral("untitled");
    std::array<CalGridRow, CalibrationGridModel::kRows> rows{};
    for (int i = 0; i < CalibrationGridModel::kRows; ++i)
        rows[i] = {i + 1, 0, 0.0};
    model_.SetRows(rows);
    // The boxes are reset and announced before GridToRecord, which reads both them and the emptied
    // grid. Settings.CalFile stays, so the next file question still starts at the last file.
    Fields = CalEditFields{};
    emit FieldsChanged();
    GridToRecord();
}

// Works on a copy of the record passed in, so fields the grid does not hold are carried over and
// PlotData can use it without touching EnteredRecord. Watts are scaled to hundredths, the LED step
// and the mismatch to tenths: 12.34 W becomes 1234, and 2.0 W per LED becomes 20.
CalibrationRecord CalibrationSession::RecordFromGrid(CalibrationRecord record) const {
    for (int id = 1; id <= kCalPointCount; ++id) {
        const CalGridRow& row = model_.RowById(id);
        record.Points[id - 1] = {row.ADC, EncodeScaled(row.Watts, 100)};
    }
    record.WattsLed = EncodeScaled(Fields.WattsLed, 10);
    record.WattsdB = EncodeScaled(Fields.WattsdB, 100);
    record.MismatchWatts = EncodeScaled(Fields.MismatchWatts, 10);
    // The record's lines end in CR LF.
    SetCommentText(record, QString(Fields.Comment).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    return record;
}

void CalibrationSession::GridToRecord() { EnteredRecord = RecordFromGrid(EnteredRecord); }

void CalibrationSession::RecordToGrid(const CalibrationRecord& record) {
    std::array<CalGridRow, CalibrationGridModel::kRows> rows{};
    for (int r = 0; r < CalibrationGridModel::kRows; ++r)
        rows[r] = {r + 1, record.Points[r].ADC, DecodeScaled(record.Points[r].Watts, 100)};
    model_.SetRows(rows);
    Fields.WattsLed = DecodeScaled(record.WattsLed, 10);
    Fields.WattsdB = DecodeScaled(record.WattsdB, 100);
    Fields.MismatchWatts = DecodeScaled(record.MismatchWatts, 10);
    Fields.Comment = CommentText(record).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    emit FieldsChanged();
}

void CalibrationSession::Capture(int id) { model_.SetAdc(id, id == 1 ? 0 : LiveAdc); }

// With counts 100, 200 and 300 in rows 2 to 4 and row 5 free, a count of 150 moves 300 to row 5
// and 200 to row 4, then lands in row 3 and returns 3. An equal count is not passed, so the new
// point goes below it. The search and the shift both stop at row 2, which leaves the zero point
// alone.
int CalibrationSession::FillNextFreeRow(int32_t adc, double watts) {
    int id = 2;
    while (id <= kCalPointCount && (model_.RowById(id).ADC != 0 || model_.RowById(id).Watts != 0))
        ++id;
    if (id > kCalPointCount)
        return 0;
    // Moved up past the captured rows of higher counts, so that the rows
    // stay in the order of their counts whichever way the power went.
    for (; id > 2 && model_.RowById(id - 1).ADC > adc; --id) {
        const CalGridRow above = model_.RowById(id - 1);
        model_.SetAdc(id, above.ADC);
        model_.SetWatts(id, above.Watts);
    }
    model_.SetAdc(id, adc);
    model_.SetWatts(id, HundredthsRounded(watts));
    return id;
}

OptionalMessage CalibrationSession::RunNormalise() {
    const NormaliseResult r = Normalise(EnteredRecord, NormalisedRecord);
    if (!r.Ok)
        return MessageRequest{kMessageTitle, r.Message, MessageIcon::Error, r.Button};
    // Replaced only on success, so a failed run leaves the earlier thresholds in place.
    Thresholds = r.Thresholds;
    ThresholdsX10 = r.ThresholdsX10;
    return std::nullopt;
}

OptionalMessage CalibrationSession::Select(int view) {
    if (view == selection_)
        return std::nullopt;
    // Must come before the grid is refilled below, or captures and typed watts since the last copy
    // would be lost.
    if (!NormalisedShown)
        GridToRecord();
    selection_ = view;
    if (view == ViewNormalised) {
        OptionalMessage failure = RunNormalise();
        if (!failure) {
            RecordToGrid(NormalisedRecord);
            NormalisedShown = true;
            return std::nullopt;
        }
        selection_ = ViewEntered;
        NormalisedShown = false;
        RecordToGrid(EnteredRecord);
        return failure;
    }
    NormalisedShown = false;
    RecordToGrid(EnteredRecord);
    return std::nullopt;
}

OptionalMessage CalibrationSession::PrepareSave() {
    // In the normalised view EnteredRecord is already current, because Select copied the grid
    // before it switched.
    if (!NormalisedShown)
        GridToRecord();
    return RunNormalise();
}

QString CalibrationSession::SaveStart() const {
    const QFileInfo file(Settings.CalFile);
    const QString folder = file.absolutePath() + QLatin1Char('/');
    // Both sides end in a slash, so that a neighbour such as /opt/data2/ is not taken to lie
    // inside /opt/data/.
    const bool shipped = folder.startsWith(QDir::cleanPath(DataFolder()) + QLatin1Char('/'));
    if (!Settings.CalFile.isEmpty() && !shipped && QFileInfo(folder).isWritable())
        return Settings.CalFile;
    const QString mine = UserCalibrationFolder();
    static_cast<void>(CreateFolder(mine)); // a failure leaves the dialog to start where it can
    return mine + QLatin1Char('/') +
           (file.fileName().isEmpty() ? QStringLiteral("untitled") : file.fileName());
}

OptionalMessage CalibrationSession::SaveTo(const QString& path) {
    // The settings name the file only once it holds the calibration.
    if (!WriteCalibrationFile(path, EnteredRecord))
        return MessageRequest{kMessageTitle, QStringLiteral("Failed to save .. ? folder doesn't exist ?"),
                              MessageIcon::Error, MessageButtons::Ok};
    Settings.CalFile = path;
    FileName = path;
    return std::nullopt;
}

OptionalMessage CalibrationSession::OpenFrom(const QString& path) {
    // Captures and typed watts not yet in the record would be lost to the
    // rebuilt grid if the file does not open.
    if (!NormalisedShown)
        GridToRecord();
    OptionalMessage failure;
    if (ReadCalibrationFile(path, EnteredRecord))
        Settings.CalFile = path;
    else
        failure = MessageRequest{kMessageTitle, QStringLiteral("Faioed to save .. ? file doesn't exist ?"),
                                 MessageIcon::Error, MessageButtons::Ok};
    // Runs whether or not the file opened, so the editor ends in the entered view either way.
    RecordToGrid(EnteredRecord);
    NormalisedShown = false;
    selection_ = ViewEntered;
    FileName = path;
    return failure;
}

// Outside the normalised view both members come back empty: there is nothing to send and no box to
// show, and a caller has to allow for that.
CalUploadStart CalibrationSession::PrepareUpload() const {
    if (!NormalisedShown)
        return {};
    UploadBuffer upload;
    upload.BuildUploadMessage(Direction, NormalisedRecord, Thresholds, ThresholdsX10);
    if (!upload.Fits())
        return {std::nullopt, UploadTooLong(upload.MessageLength())};
    return {upload, std::nullopt};
}

// A write error is reported first, and the reply is looked at only without one. The buffer must be
// the one that was sent, since the reply is checked against its checksum.
MessageRequest CalibrationSession::UploadVerdict(const UploadBuffer& upload, const UploadExchangeResult& result) {
    return result.WriteError.isEmpty() ? CheckUploadReply(result.Reply, upload.UploadChecksum())
                                       : UploadWriteFailed(result.WriteError);
}

// Both vectors are appended to, so they should arrive empty. Rows without a count are left out,
// except the zero point. If the points do not normalise, only the points are filled and the table
// gets nothing.
void CalibrationSession::PlotData(QVector<QPointF>& points, QVector<QPointF>& table) const {
    // The points as typed so far, normalised on a copy: the records change
    // only through the editor's own flows.
    CalibrationRecord entered = NormalisedShown ? EnteredRecord : RecordFromGrid(EnteredRecord);
    for (int r = 0; r < kCalPointCount; ++r)
        if (r == 0 || entered.Points[r].ADC != 0)
            points.append(QPointF(entered.Points[r].ADC, entered.Points[r].Watts / 100.0));
    CalibrationRecord preview;
    if (Normalise(entered, preview).Ok)
        for (const CalPoint& p : preview.Points)
            table.append(QPointF(p.ADC, p.Watts / 100.0));
}

} // namespace merlow::calibration
