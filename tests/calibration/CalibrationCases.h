#pragma once
// The calibration editor's flows as one table of cases: what a user does and
// what follows. The same table runs against the window-free session and
// against the window through its widgets, each through a CalDriver.

#include "base/CalibrationRecord.h"
#include "base/Messages.h"
#include "calibration/CalibrationSession.h"
#include "calibration/Normalise.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

namespace calibration_cases {

using namespace merlow;
using namespace merlow::calibration;

// What a user does in the editor, and what the user then sees.
class CalDriver {
public:
    virtual ~CalDriver() = default;

    virtual void Capture(int id, int32_t count) = 0; // the count shown, then a double-click on the row
    virtual void TypeWatts(int id, double watts) = 0;
    virtual void TypeComment(const QString& text) = 0;
    virtual void SetWattsLed(double value) = 0;
    virtual void Show(CalView view) = 0; // the selector
    virtual void Normalise() = 0;        // " ADC cal. 32*n"
    virtual void NewCalibration() = 0;   // "New cal."
    virtual void SaveAs(const QString& path) = 0; // "Save to file", the question answered with `path`
    virtual void Open(const QString& path) = 0;   // "Open from file", likewise

    virtual const std::vector<MessageRequest>& BoxesShown() const = 0; // every box shown, in order
    virtual CalView View() const = 0;
    virtual bool CaptureEnabled() const = 0;
    virtual CalGridRow Row(int id) const = 0;
    virtual CalEditFields Fields() const = 0; // the boxes beside the grid and the comment
    // What no control shows: the records, the settings handed back.
    virtual const CalibrationSession& Session() const = 0;
    // The file a window names in its caption; nothing to see without one.
    virtual void ExpectFileNameShown(const QString&) const {}
};

struct CalStep {
    enum Kind { Capture, Watts, Comment, WattsLed, Show, Normalise, New, Save, Open, WriteFile } kind;
    int id = 0;                        // the grid's row
    double number = 0;                 // a count, watts, a box's value, a view
    QString text = {};                 // a comment, or a file in the case's folder
    CalibrationRecord record = {};     // what WriteFile writes
};

// Steps, by what the user does.
struct Do {
    static CalStep Capture(int id, int32_t count) { return {CalStep::Capture, id, double(count)}; }
    static CalStep Watts(int id, double watts) { return {CalStep::Watts, id, watts}; }
    static CalStep Comment(const char* text) { return {CalStep::Comment, 0, 0, QString::fromUtf8(text)}; }
    static CalStep WattsLed(double value) { return {CalStep::WattsLed, 0, value}; }
    static CalStep Show(CalView view) { return {CalStep::Show, 0, double(view)}; }
    static CalStep Normalise() { return {CalStep::Normalise}; }
    static CalStep New() { return {CalStep::New}; }
    static CalStep Save(const char* file) { return {CalStep::Save, 0, 0, QString::fromLatin1(file)}; }
    static CalStep Open(const char* file) { return {CalStep::Open, 0, 0, QString::fromLatin1(file)}; }
    // A file from elsewhere, there before the case opens it.
    static CalStep WriteFile(const char* file, const CalibrationRecord& record) {
        return {CalStep::WriteFile, 0, 0, QString::fromLatin1(file), record};
    }
    // The worked example's points, captured and typed as a user would.
    static std::vector<CalStep> WorkedExample() {
        const int counts[] = {0, 100, 200, 300, 400, 500};
        const double watts[] = {0, 10, 25, 45, 70, 100};
        std::vector<CalStep> steps;
        for (int r = 0; r < 6; ++r) {
            steps.push_back(Capture(r + 1, counts[r]));
            steps.push_back(Watts(r + 1, watts[r]));
        }
        return steps;
    }
};

// Steps one after another, single or in runs.
inline std::vector<CalStep> Steps(std::initializer_list<std::vector<CalStep>> runs) {
    std::vector<CalStep> all;
    for (const auto& run : runs)
        all.insert(all.end(), run.begin(), run.end());
    return all;
}

// A record's figures; what is unset is not looked at.
struct CalRecordSeen {
    std::optional<int32_t> wattsLed = {}, wattsdB = {}, mismatchWatts = {};
    std::optional<CalPoint> sixthPoint = {};
    std::optional<int32_t> table16 = {};
    bool emptyTable = false; // no entry of the table set
    const char* comment = nullptr; // as the record holds it: lines end in CR LF
};

struct CalExpect {
    QStringList boxes = {}; // every box's text, in order
    std::optional<MessageButtons> lastBoxButtons = {};
    CalView view = ViewEntered;
    bool tableShown = false; // the normalised table is in the grid; no capturing then
    bool emptyGrid = false;  // every row's count and watts 0
    std::vector<CalGridRow> rows = {};
    std::optional<CalEditFields> fields = {};
    std::optional<CalRecordSeen> entered = {}; // the record the entered data were last written to
    std::optional<int32_t> firstThreshold = {};
    const char* fileName = nullptr; // the document's name: "untitled" or a file in the case's folder
    const char* calFile = nullptr;  // the file the settings name; unset: the one it started with
    const char* savedFile = nullptr; // a file written, holding `saved`
    CalRecordSeen saved = {};
    std::pair<const char*, const char*> sameBytes = {}; // two files alike byte for byte
};

struct CalCase {
    const char* name;
    std::vector<CalStep> steps;
    CalExpect expect;
};

inline void PrintTo(const CalCase& c, std::ostream* os) { *os << c.name; }
inline std::string CaseName(const testing::TestParamInfo<CalCase>& info) { return info.param.name; }

// The file the settings name when a case starts, in the case's folder.
inline const QString kStartFile = QStringLiteral("start.fwd");
inline const CalEditorSettings StartSettings(const QDir& folder) { return {folder.filePath(kStartFile), 12, 34}; }

inline QString InFolder(const QDir& folder, const QString& name) {
    return name == QLatin1String("untitled") ? name : folder.filePath(name);
}

inline void Perform(CalDriver& d, const std::vector<CalStep>& steps, const QDir& folder) {
    for (const CalStep& s : steps) {
        switch (s.kind) {
        case CalStep::Capture: d.Capture(s.id, int32_t(s.number)); break;
        case CalStep::Watts: d.TypeWatts(s.id, s.number); break;
        case CalStep::Comment: d.TypeComment(s.text); break;
        case CalStep::WattsLed: d.SetWattsLed(s.number); break;
        case CalStep::Show: d.Show(CalView(int(s.number))); break;
        case CalStep::Normalise: d.Normalise(); break;
        case CalStep::New: d.NewCalibration(); break;
        case CalStep::Save: d.SaveAs(folder.filePath(s.text)); break;
        case CalStep::Open: d.Open(folder.filePath(s.text)); break;
        case CalStep::WriteFile: ASSERT_TRUE(WriteCalibrationFile(folder.filePath(s.text), s.record)); break;
        }
    }
}

inline void ExpectRecord(const CalibrationRecord& r, const CalRecordSeen& seen, const char* what) {
    if (seen.wattsLed) {
        EXPECT_EQ(r.WattsLed, *seen.wattsLed) << what;
    }
    if (seen.wattsdB) {
        EXPECT_EQ(r.WattsdB, *seen.wattsdB) << what;
    }
    if (seen.mismatchWatts) {
        EXPECT_EQ(r.MismatchWatts, *seen.mismatchWatts) << what;
    }
    if (seen.sixthPoint) {
        EXPECT_EQ(r.Points[5], *seen.sixthPoint) << what;
    }
    if (seen.table16) {
        EXPECT_EQ(r.Table[16], *seen.table16) << what;
    }
    if (seen.emptyTable) {
        EXPECT_EQ(r.Table, (std::array<int32_t, 32>{})) << what;
    }
    if (seen.comment) {
        EXPECT_EQ(CommentText(r), QString::fromUtf8(seen.comment)) << what;
    }
}

inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void ExpectOutcome(const CalDriver& d, const CalExpect& e, const QDir& folder) {
    QStringList texts;
    for (const MessageRequest& box : d.BoxesShown())
        texts << box.text;
    EXPECT_EQ(texts, e.boxes);
    if (e.lastBoxButtons && !d.BoxesShown().empty()) {
        EXPECT_EQ(d.BoxesShown().back().buttons, *e.lastBoxButtons);
    }
    EXPECT_EQ(d.View(), e.view);
    EXPECT_EQ(d.Session().NormalisedShown, e.tableShown);
    EXPECT_EQ(d.CaptureEnabled(), !e.tableShown);
    for (int id = 1; e.emptyGrid && id <= CalibrationGridModel::kRows; ++id) {
        EXPECT_EQ(d.Row(id).ADC, 0) << "row " << id;
        EXPECT_EQ(d.Row(id).Watts, 0) << "row " << id;
    }
    for (const CalGridRow& row : e.rows) {
        EXPECT_EQ(d.Row(row.Id).ADC, row.ADC) << "row " << row.Id;
        EXPECT_DOUBLE_EQ(d.Row(row.Id).Watts, row.Watts) << "row " << row.Id;
    }
    if (e.fields) {
        const CalEditFields shown = d.Fields();
        EXPECT_DOUBLE_EQ(shown.WattsLed, e.fields->WattsLed);
        EXPECT_DOUBLE_EQ(shown.WattsdB, e.fields->WattsdB);
        EXPECT_DOUBLE_EQ(shown.MismatchWatts, e.fields->MismatchWatts);
        EXPECT_EQ(shown.Comment, e.fields->Comment);
    }
    if (e.entered)
        ExpectRecord(d.Session().EnteredRecord, *e.entered, "the entered record");
    if (e.firstThreshold) {
        EXPECT_EQ(d.Session().Thresholds[0], *e.firstThreshold);
    }
    if (e.fileName) {
        EXPECT_EQ(d.Session().FileName, InFolder(folder, QString::fromLatin1(e.fileName)));
        d.ExpectFileNameShown(QFileInfo(QString::fromLatin1(e.fileName)).fileName());
    }
    EXPECT_EQ(d.Session().Settings.CalFile, folder.filePath(e.calFile ? QString::fromLatin1(e.calFile) : kStartFile))
        << "the settings name a file only once it is written or read";
    EXPECT_EQ(d.Session().Settings.Left, 12) << "the place is the window's to hand back";
    if (e.savedFile) {
        CalibrationRecord saved;
        ASSERT_TRUE(ReadCalibrationFile(folder.filePath(QString::fromLatin1(e.savedFile)), saved)) << e.savedFile;
        ExpectRecord(saved, e.saved, "the saved file");
    }
    if (e.sameBytes.first) {
        const QByteArray first = FileBytes(folder.filePath(QString::fromLatin1(e.sameBytes.first)));
        EXPECT_FALSE(first.isEmpty());
        EXPECT_EQ(FileBytes(folder.filePath(QString::fromLatin1(e.sameBytes.second))), first);
    }
}

// A file from elsewhere: two points and a comment in two lines.
inline CalibrationRecord TwoPointFile() {
    CalibrationRecord file;
    file.Points[1] = {123, 4567};
    file.WattsLed = 35;
    file.WattsdB = 40;
    file.MismatchWatts = 40;
    SetCommentText(file, QStringLiteral("one\r\ntwo"));
    return file;
}

// The worked example as saved elsewhere, normalised, with a reserved word
// and spare comment bytes set.
inline CalibrationRecord WorkedExampleFile() {
    CalibrationRecord file;
    const int counts[] = {0, 100, 200, 300, 400, 500};
    const int watts[] = {0, 1000, 2500, 4500, 7000, 10000};
    for (int r = 0; r < 6; ++r)
        file.Points[r] = {counts[r], watts[r]};
    file.WattsLed = 20;
    file.WattsdB = 40;
    file.MismatchWatts = 40;
    SetCommentText(file, QStringLiteral("Dummy load\r\nbench 2"));
    CalibrationRecord normalised; // the table and thresholds go into `file` (a failure shows as a box)
    Normalise(file, normalised);
    file.Reserved = 1234;
    file.Comment[200] = 0x5a;
    return file;
}

inline std::vector<CalCase> Cases() {
    const CalEditFields defaults{2.0, 0.40, 4.0, QString()};
    const QString noPoints = QStringLiteral("You have only 2 calibration points\n\r  - Press Abort :");
    const QString notSaved = QStringLiteral("Failed to save .. ? folder doesn't exist ?");
    const QString notOpened = QStringLiteral("Faioed to save .. ? file doesn't exist ?");
    const CalPoint sixth{500, 10000};
    return {
        {"ANewCalibration", {},
         {.emptyGrid = true, .fields = defaults,
          .entered = CalRecordSeen{.wattsLed = 20, .wattsdB = 40, .mismatchWatts = 40},
          .fileName = "untitled"}},
        {"NewCalStartsOverFromTheTable", Steps({Do::WorkedExample(), {Do::Comment("bench"), Do::Normalise(), Do::New()}}),
         {.emptyGrid = true, .fields = defaults, .fileName = "untitled"}},
        // Row 1 is the zero point; a second double-click replaces the count.
        {"CapturesTakeTheLastCountExceptOnTheZeroRow",
         {Do::Capture(1, 512), Do::Capture(5, 345), Do::Capture(5, 346)},
         {.rows = {{1, 0, 0}, {5, 346, 0}}}},
        {"TheNormalisedViewShowsTheTable",
         Steps({Do::WorkedExample(), {Do::Comment("bench\n2"), Do::Show(ViewNormalised)}}),
         {.view = ViewNormalised, .tableShown = true, .rows = {{2, 32, 3.2}},
          .entered = CalRecordSeen{.table16 = 13000, .comment = "bench\r\n2"}, .firstThreshold = 20}},
        // Watts are kept to the hundredth; a box changed while the table is
        // shown is not kept.
        {"TheEnteredDataComeBackFromTheTable",
         Steps({Do::WorkedExample(),
                {Do::Watts(3, 25.678), Do::Comment("bench\n2"), Do::Show(ViewNormalised), Do::WattsLed(5.0),
                 Do::Show(ViewEntered)}}),
         {.rows = {{3, 200, 25.67}, {6, 500, 100}}, .fields = CalEditFields{2.0, 0.40, 4.0, "bench\n2"}}},
        {"AFailedNormalisationStaysOnTheEnteredData",
         {Do::Capture(2, 100), Do::Watts(2, 10), Do::Show(ViewNormalised)},
         {.boxes = {noPoints}, .lastBoxButtons = MessageButtons::Abort, .rows = {{2, 100, 10}}}},
        {"ChangesWhileNormalisedAreNotSaved",
         Steps({Do::WorkedExample(), {Do::Normalise(), Do::WattsLed(5.0), Do::Save("a.fwd")}}),
         {.view = ViewNormalised, .tableShown = true, .fileName = "a.fwd", .calFile = "a.fwd", .savedFile = "a.fwd",
          .saved = {.wattsLed = 20, .sixthPoint = sixth, .table16 = 13000}}},
        {"SaveNamesTheFileInTheSettings", Steps({Do::WorkedExample(), {Do::Save("a.fwd")}}),
         {.rows = {{6, 500, 100}}, .fileName = "a.fwd", .calFile = "a.fwd", .savedFile = "a.fwd",
          .saved = {.sixthPoint = sixth, .table16 = 13000}}},
        {"AFailedSaveKeepsTheSetting", Steps({Do::WorkedExample(), {Do::Save("no/such/folder/x.fwd")}}),
         {.boxes = {notSaved}, .rows = {{6, 500, 100}}, .fileName = "untitled"}},
        // The hidden mismatch box's value is saved too.
        {"SavingWithoutCapturesSaysSoAndStillSaves", {Do::Save("empty.fwd")},
         {.boxes = {"No ADC data  - Press OK to continue"}, .calFile = "empty.fwd", .savedFile = "empty.fwd",
          .saved = {.mismatchWatts = 40, .emptyTable = true}}},
        {"OpenShowsTheFile", Steps({Do::WorkedExample(), {Do::WriteFile("b.fwd", TwoPointFile()), Do::Open("b.fwd")}}),
         {.rows = {{2, 123, 45.67}, {6, 0, 0}}, .fields = CalEditFields{3.5, 0.40, 4.0, "one\ntwo"},
          .fileName = "b.fwd", .calFile = "b.fwd"}},
        {"OpenThenSaveIsByteIdentical",
         {Do::WriteFile("b.fwd", WorkedExampleFile()), Do::Open("b.fwd"), Do::Save("second.fwd")},
         {.rows = {{6, 500, 100}}, .fields = CalEditFields{2.0, 0.40, 4.0, "Dummy load\nbench 2"},
          .fileName = "second.fwd", .calFile = "second.fwd",
          .sameBytes = {"b.fwd", "second.fwd"}}},
        // Captures and typed watts not yet in the record are kept.
        {"AFailedOpenKeepsTheEnteredData", Steps({Do::WorkedExample(), {Do::Open("missing.fwd")}}),
         {.boxes = {notOpened}, .rows = {{6, 500, 100}}, .entered = CalRecordSeen{.sixthPoint = sixth}}},
        // From the table the entered data come back, not the table.
        {"AFailedOpenFromTheTableShowsTheEnteredData",
         Steps({Do::WorkedExample(), {Do::Show(ViewNormalised), Do::Open("missing.fwd")}}),
         {.boxes = {notOpened}, .rows = {{6, 500, 100}}}},
    };
}

} // namespace calibration_cases
