// The calibration editor's flows without its window.
#include "base/ProgramFolders.h"
#include "calibration/CalibrationSession.h"
#include "calibration/UploadJob.h"
#include "tests/calibration/CalibrationCases.h"
#include "tests/support/MemorySerialPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace merlow;
using namespace merlow::calibration;

namespace {

// The session driven as its window drives it, the boxes it returns kept.
struct SessionTest : testing::Test, calibration_cases::CalDriver {
    // The order of these members matters: folder reads dir.path(), and the session's start
    // settings are made from folder. Destruction runs the other way, so the session is gone before
    // the directory is deleted.
    QTemporaryDir dir;
    QDir folder{dir.path()};
    CalibrationSession session{CalDirection::Forward, calibration_cases::StartSettings(folder)};
    std::vector<MessageRequest> boxes;

    SessionTest() {
        // The 200 is the read time-out that the upload test finds on the port once the job has
        // run.
        session.Timing = {0, 0, 0, 0, 0, 200};
        session.NewCalibration();
    }
    void Note(const OptionalMessage& box) {
        if (box)
            boxes.push_back(*box);
    }
    // The count has to be in LiveAdc first, since the session's own Capture is given only the row.
    void Capture(int id, int32_t count) override {
        session.LiveAdc = count;
        session.Capture(id);
    }
    void TypeWatts(int id, double watts) override { session.Model().SetWatts(id, watts); }
    void TypeComment(const QString& text) override { session.Fields.Comment = text; }
    void SetWattsLed(double value) override { session.Fields.WattsLed = value; }
    void Show(CalView view) override { Note(session.Select(view)); }
    void Normalise() override { Show(ViewNormalised); }
    void NewCalibration() override {
        session.NewCalibration();
        Note(session.Select(ViewEntered));
    }
    // SaveTo runs whatever PrepareSave returned, so one save can leave two boxes, the one from the
    // preparation first.
    void SaveAs(const QString& path) override {
        Note(session.PrepareSave());
        Note(session.SaveTo(path));
    }
    void Open(const QString& path) override { Note(session.OpenFrom(path)); }
    const std::vector<MessageRequest>& BoxesShown() const override { return boxes; }
    CalView View() const override { return CalView(session.Selection()); }
    bool CaptureEnabled() const override { return session.CaptureEnabled(); }
    CalGridRow Row(int id) const override { return session.Model().RowById(id); }
    CalEditFields Fields() const override { return session.Fields; }
    const CalibrationSession& Session() const override { return session; }

    // Goes through the same Perform as the table of flows, so the tests below start from rows
    // entered the way a flow enters them.
    void EnterWorkedExample() { calibration_cases::Perform(*this, calibration_cases::Do::WorkedExample(), folder); }
};

// GoogleTest builds the fixture anew for each parameter, so a flow gets its own directory, session
// and list of boxes.
struct SessionCases : SessionTest, testing::WithParamInterface<calibration_cases::CalCase> {};

} // namespace

// The table of the editor's flows, which the window's tests run too.
TEST_P(SessionCases, Flow) {
    calibration_cases::Perform(*this, GetParam().steps, folder);
    calibration_cases::ExpectOutcome(*this, GetParam().expect, folder);
}
INSTANTIATE_TEST_SUITE_P(Editor, SessionCases, testing::ValuesIn(calibration_cases::Cases()),
                         calibration_cases::CaseName);

// Three stages: one captured row gives no upload and no message, the normalised worked example
// gives an upload, and a table too long to send gives no upload but a box with the size.
TEST_F(SessionTest, AnUploadStartsOnlyFromAGoodNormalisedTableThatFits) {
    Capture(2, 100);
    CalUploadStart start = session.PrepareUpload();
    EXPECT_FALSE(start.Upload) << "nothing normalised yet";
    EXPECT_FALSE(start.Message.has_value());

    EnterWorkedExample();
    ASSERT_FALSE(session.Select(ViewNormalised).has_value());
    EXPECT_TRUE(session.PrepareUpload().Upload);
    // Only extreme tables get there: every entry then takes 19 bytes.
    for (CalPoint& p : session.NormalisedRecord.Points)
        p.Watts = std::numeric_limits<int32_t>::min();
    // The smallest int32_t, -2147483648, has eleven characters in decimal, as many as an int32_t
    // can have. The points are altered in NormalisedRecord itself, and nothing is normalised again
    // before the upload is prepared.
    start = session.PrepareUpload();
    EXPECT_FALSE(start.Upload);
    ASSERT_TRUE(start.Message.has_value());
    EXPECT_TRUE(start.Message->text.contains("719 bytes")) << start.Message->text.toStdString();
}

// As the upload job runs it: the prepared message out, no reply, the box
// that says so, and the poll time-out back on the port.
TEST_F(SessionTest, AnUploadWithoutAReplySaysTheModuleTimedOut) {
    MemorySerialPort port;
    EnterWorkedExample();
    ASSERT_FALSE(session.Select(ViewNormalised).has_value());
    const CalUploadStart start = session.PrepareUpload();
    ASSERT_TRUE(start.Upload);
    UploadJob job(start.Upload->Message(), session.Timing);
    const UploadExchangeResult result = job.Run(port, [](qsizetype) {}, [](const UploadExchangeResult&) {});
    EXPECT_EQ(port.Written, start.Upload->Message());
    const MessageRequest verdict = CalibrationSession::UploadVerdict(*start.Upload, result);
    EXPECT_TRUE(verdict.text.contains("RS232 data timeout")) << verdict.text.toStdString();
    EXPECT_EQ(port.ReadTimeout(), 200);
}

// The save question never proposes the read-only data folder: the shipped
// defaults are saved as the user's own, in a folder made for them.
TEST_F(SessionTest, SaveStartsInAWritableFolder) {
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    // The session was built before XDG_DATA_HOME changed, so these paths come out right only if
    // SaveStart works out the folder when it is called.
    const QString mine = dir.filePath("data/Dalmo/MerLow/Caldata");
    // A shipped file keeps its name but moves to the user's folder, a file in a writable folder is
    // proposed as it is, and with no file the name is untitled, without an extension.
    const struct {
        QString calFile, start;
    } cases[] = {
        {DataFolder() + "Caldata/Dalmo_default.fwd", mine + "/Dalmo_default.fwd"},
        {dir.filePath("bench/a.fwd"), dir.filePath("bench/a.fwd")},
        {"", mine + "/untitled"},
    };
    ASSERT_TRUE(QDir().mkpath(dir.filePath("bench")));
    for (const auto& c : cases) {
        session.Settings.CalFile = c.calFile;
        EXPECT_EQ(session.SaveStart(), c.start) << c.calFile.toStdString();
    }
    EXPECT_TRUE(QFileInfo(mine).isDir()) << "made on first use";
    qputenv("XDG_DATA_HOME", oldHome);
}
