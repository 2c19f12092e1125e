// The calibration editor's flows without its window.
#include "base/ProgramFolders.h"
#include "calibration/CalibrationSession.h"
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

struct SessionTest : testing::Test {
    QTemporaryDir dir;
    CalibrationSession session{CalDirection::Forward, {QStringLiteral("/start/here.fwd"), 12, 34}};

    SessionTest() {
        session.Timing = {0, 0, 0, 0, 0, 200};
        session.Pause = [](int) {};
        session.NewCalibration();
    }
    void Capture(int id, int32_t count) {
        session.LiveAdc = count;
        session.Capture(id);
    }
    // The worked example's points, captured and typed as a user would.
    void EnterWorkedExample() {
        const int counts[] = {0, 100, 200, 300, 400, 500};
        const double watts[] = {0, 10, 25, 45, 70, 100};
        for (int r = 0; r < 6; ++r) {
            Capture(r + 1, counts[r]);
            session.Model().SetWatts(r + 1, watts[r]);
        }
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST_F(SessionTest, ANewCalibration) {
    EXPECT_EQ(session.FileName, "untitled");
    EXPECT_EQ(session.Selection(), ViewEntered);
    EXPECT_TRUE(session.CaptureEnabled());
    EXPECT_EQ(session.EnteredRecord.WattsLed, 20);
    EXPECT_EQ(session.EnteredRecord.WattsdB, 40);
    EXPECT_EQ(session.EnteredRecord.MismatchWatts, 40);
    for (int id = 1; id <= CalibrationGridModel::kRows; ++id)
        EXPECT_EQ(session.Model().RowById(id).ADC, 0) << id;
}

TEST_F(SessionTest, CapturesTakeTheLastCountExceptOnTheZeroRow) {
    Capture(1, 512);
    Capture(5, 345);
    Capture(5, 346); // a second double-click replaces the count
    EXPECT_EQ(session.Model().RowById(1).ADC, 0) << "row 1 is the zero point";
    EXPECT_EQ(session.Model().RowById(5).ADC, 346);
}

TEST_F(SessionTest, TheNormalisedViewShowsTheTableAndTheEnteredDataComeBack) {
    EnterWorkedExample();
    session.Fields.Comment = QStringLiteral("bench\n2");
    EXPECT_FALSE(session.Select(ViewNormalised).has_value());
    EXPECT_TRUE(session.NormalisedShown);
    EXPECT_FALSE(session.CaptureEnabled());
    EXPECT_EQ(session.Model().RowById(2).ADC, 32);
    EXPECT_EQ(session.Model().RowById(2).Watts, 3.2);
    EXPECT_EQ(session.EnteredRecord.Table[16], 13000);
    EXPECT_EQ(session.Thresholds[0], 20);
    EXPECT_EQ(CommentText(session.EnteredRecord), "bench\r\n2") << "the record's lines end in CR LF";

    session.Fields.WattsLed = 5.0; // changed while the table is shown: not kept
    EXPECT_FALSE(session.Select(ViewEntered).has_value());
    EXPECT_FALSE(session.NormalisedShown);
    EXPECT_EQ(session.Model().RowById(6).ADC, 500);
    EXPECT_EQ(session.Fields.WattsLed, 2.0);
    EXPECT_EQ(session.Fields.Comment, "bench\n2");
}

TEST_F(SessionTest, AFailedNormalisationStaysOnTheEnteredData) {
    Capture(2, 100);
    session.Model().SetWatts(2, 10);
    const OptionalMessage box = session.Select(ViewNormalised);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, "You have only 2 calibration points\n\r  - Press Abort :");
    EXPECT_EQ(box->buttons, MessageButtons::Abort);
    EXPECT_EQ(session.Selection(), ViewEntered);
    EXPECT_FALSE(session.NormalisedShown);
    EXPECT_EQ(session.Model().RowById(2).ADC, 100);
}

TEST_F(SessionTest, SaveNamesTheFileInTheSettingsOnlyOnceWritten) {
    EnterWorkedExample();
    EXPECT_FALSE(session.PrepareSave().has_value());

    const OptionalMessage failed = session.SaveTo(Path("no/such/folder/x.fwd"));
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->text, "Failed to save .. ? folder doesn't exist ?");
    EXPECT_EQ(session.Settings.CalFile, "/start/here.fwd");
    EXPECT_EQ(session.FileName, "untitled");

    EXPECT_FALSE(session.SaveTo(Path("a.fwd")).has_value());
    EXPECT_EQ(session.Settings.CalFile, Path("a.fwd"));
    EXPECT_EQ(session.FileName, Path("a.fwd"));
    EXPECT_EQ(session.Settings.Left, 12) << "the place is the window's to hand back";
    CalibrationRecord saved;
    ASSERT_TRUE(ReadCalibrationFile(Path("a.fwd"), saved));
    EXPECT_EQ(saved.Points[5], (CalPoint{500, 10000}));
    EXPECT_EQ(saved.Table[16], 13000);
}

TEST_F(SessionTest, SavingWithoutCapturesSaysSoAndStillSaves) {
    const OptionalMessage box = session.PrepareSave();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, "No ADC data  - Press OK to continue");
    EXPECT_FALSE(session.SaveTo(Path("empty.fwd")).has_value());
    CalibrationRecord saved;
    ASSERT_TRUE(ReadCalibrationFile(Path("empty.fwd"), saved));
    EXPECT_EQ(saved.MismatchWatts, 40);
}

TEST_F(SessionTest, OpenShowsTheFileAndAFailedOpenKeepsTheGrid) {
    CalibrationRecord file;
    file.Points[1] = {123, 4567};
    file.WattsLed = 35;
    SetCommentText(file, QStringLiteral("one\r\ntwo"));
    ASSERT_TRUE(WriteCalibrationFile(Path("b.fwd"), file));

    EnterWorkedExample();
    ASSERT_FALSE(session.Select(ViewNormalised).has_value());
    const OptionalMessage failed = session.OpenFrom(Path("missing.fwd"));
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->text, "Faioed to save .. ? file doesn't exist ?");
    EXPECT_EQ(session.Settings.CalFile, "/start/here.fwd");
    EXPECT_EQ(session.Selection(), ViewEntered);
    EXPECT_EQ(session.Model().RowById(6).ADC, 500) << "the entered data, not the table";
    EXPECT_EQ(session.Model().RowById(6).Watts, 100);

    EXPECT_FALSE(session.OpenFrom(Path("b.fwd")).has_value());
    EXPECT_EQ(session.Settings.CalFile, Path("b.fwd"));
    EXPECT_EQ(session.FileName, Path("b.fwd"));
    EXPECT_EQ(session.Model().RowById(2).ADC, 123);
    EXPECT_DOUBLE_EQ(session.Model().RowById(2).Watts, 45.67);
    EXPECT_DOUBLE_EQ(session.Fields.WattsLed, 3.5);
    EXPECT_EQ(session.Fields.Comment, "one\ntwo");
}

TEST_F(SessionTest, SendGoesOutOnlyFromAGoodNormalisedTableThatFits) {
    MemorySerialPort port;
    bool busy = false;
    const auto noteBusy = [&](bool b) { busy = busy || b; };
    Capture(2, 100);
    CalSendOutcome outcome = session.Send(port, noteBusy);
    EXPECT_FALSE(outcome.Exchanged) << "nothing normalised yet";
    EXPECT_FALSE(outcome.Message.has_value());

    EnterWorkedExample();
    ASSERT_FALSE(session.Select(ViewNormalised).has_value());
    // Only extreme tables get there: every entry then takes 19 bytes.
    for (CalPoint& p : session.NormalisedRecord.Points)
        p.Watts = std::numeric_limits<int32_t>::min();
    outcome = session.Send(port, noteBusy);
    EXPECT_FALSE(outcome.Exchanged);
    ASSERT_TRUE(outcome.Message.has_value());
    EXPECT_TRUE(outcome.Message->text.contains("719 bytes")) << outcome.Message->text.toStdString();
    EXPECT_TRUE(port.Written.isEmpty()) << port.Written.size() << " bytes sent";
    EXPECT_FALSE(busy);
}

TEST_F(SessionTest, SendWithoutAReplySaysTheModuleTimedOut) {
    MemorySerialPort port;
    EnterWorkedExample();
    ASSERT_FALSE(session.Select(ViewNormalised).has_value());
    QList<bool> busy;
    const CalSendOutcome outcome = session.Send(port, [&](bool b) { busy << b; });
    EXPECT_TRUE(outcome.Exchanged);
    EXPECT_FALSE(port.Written.isEmpty());
    ASSERT_TRUE(outcome.Message.has_value());
    EXPECT_TRUE(outcome.Message->text.contains("RS232 data timeout")) << outcome.Message->text.toStdString();
    EXPECT_EQ(busy, QList<bool>({true, false}));
    EXPECT_EQ(port.ReadTimeout(), 200);
}

// The save question never proposes the read-only data folder: the shipped
// defaults are saved as the user's own, in a folder made for them.
TEST_F(SessionTest, SaveStartsInAWritableFolder) {
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("data")));
    const QString mine = dir.filePath("data/Dalmo/MerLow/Caldata");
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
