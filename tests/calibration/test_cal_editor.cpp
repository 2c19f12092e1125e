// The calibration editor offscreen, with a stand-in for the main window.
#include "calibration/UfrmCal.h"
#include "help/UHtmlHelp.h"
#include "link/UComPort.h"
#include "settings/UIniData.h"
#include "tests/support/MemorySerialPort.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"

#include "widgets/TLedCounter.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QPlainTextEdit>
#include <QSortFilterProxyModel>
#include <QTableView>

#include <gtest/gtest.h>

using namespace merlow;

namespace {

struct FakeHost : TCalibrationHost {
    int32_t Fwd = 0, Ref = 0;
    bool Invalid = false;
    ISerialPort* Port = &memory;
    MemorySerialPort memory;
    THtmlHelp help{nullptr};
    int32_t LiveAdc(int direction) const override { return direction == 0 ? Fwd : Ref; }
    bool NoValidReading() const override { return Invalid; }
    ISerialPort& ModulePort() override { return *Port; }
    THtmlHelp& Help() override { return help; }
};

struct EditorTest : testing::Test, UiFixture {
    FakeHost host;
    std::unique_ptr<TfrmCal> editor;
    QString saveAnswer, openAnswer;

    void Open(int direction) {
        editor = std::make_unique<TfrmCal>(host);
        editor->Direction = direction;
        editor->AskSaveFile = [this](const QString&, const QString&) { return saveAnswer; };
        editor->AskOpenFile = [this](const QString&, const QString&) { return openAnswer; };
        editor->Prepare();
        editor->show();
    }
    void Capture(int id, int32_t count) {
        host.Fwd = host.Ref = count;
        editor->TimerAdcTimer();
        QTableView* grid = editor->Grid();
        grid->setCurrentIndex(grid->model()->index(id - 1, 1));
        editor->dxDBGridCalDblClick();
    }
    void TypeWatts(int id, double watts) {
        QTableView* grid = editor->Grid();
        grid->model()->setData(grid->model()->index(id - 1, 2), watts, Qt::EditRole);
    }
    // The worked example's points, captured and typed as a user would.
    void EnterWorkedExample() {
        const int counts[] = {0, 100, 200, 300, 400, 500};
        const double watts[] = {0, 10, 25, 45, 70, 100};
        for (int r = 0; r < 6; ++r) {
            Capture(r + 1, counts[r]);
            TypeWatts(r + 1, watts[r]);
        }
    }
    QByteArray FileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(EditorTest, ANewEditor) {
    Open(0);
    EXPECT_EQ(editor->windowTitle(), "MERLOW - calibration  [ untitled ]");
    EXPECT_EQ(editor->findChild<QLabel*>("RzLabel_Heading")->text(), "Forward power calibration");
    EXPECT_FALSE(editor->findChild<QDoubleSpinBox*>("RzSpinEdit_MismatchWatts")->isVisible());
    EXPECT_EQ(editor->Model()->data(editor->Model()->index(1, 2), Qt::DisplayRole).toString(), "no data");
    EXPECT_EQ(editor->Model()->data(editor->Model()->index(1, 2), Qt::BackgroundRole).value<QColor>(),
              QColor(192, 192, 192));
    EXPECT_EQ(editor->Model()->data(editor->Model()->index(0, 2), Qt::DisplayRole).toString(), "0");
    EXPECT_EQ(editor->EnteredRecord.WattsLed, 20);
    EXPECT_EQ(editor->EnteredRecord.WattsdB, 40);
    EXPECT_EQ(editor->EnteredRecord.MismatchWatts, 40);

    Open(1);
    EXPECT_EQ(editor->findChild<QLabel*>("RzLabel_Heading")->text(), "Relfected power calibration");
    EXPECT_TRUE(editor->findChild<QDoubleSpinBox*>("RzSpinEdit_MismatchWatts")->isVisible());
}

TEST_F(EditorTest, CapturingCounts) {
    Open(0);
    Capture(1, 512);
    EXPECT_EQ(editor->Model()->RowById(1).ADC, 0) << "row 1 is the zero point";
    host.Invalid = true;
    Capture(5, 345);
    EXPECT_EQ(editor->findChild<TLedCounter*>("RzLEDDisplay")->Text(), "----");
    EXPECT_EQ(editor->Model()->RowById(5).ADC, 345) << "the last count the main window holds";
}

TEST_F(EditorTest, TypedWattsSurviveTheNormalisedView) {
    Open(0);
    EnterWorkedExample();
    TypeWatts(3, 25.678);
    editor->SetSelection(1);
    ASSERT_TRUE(editor->NormalisedShown);
    EXPECT_EQ(editor->Model()->RowById(2).ADC, 32);
    EXPECT_EQ(editor->Model()->RowById(2).Watts, 3.2);
    editor->SetSelection(0);
    EXPECT_FALSE(editor->NormalisedShown);
    EXPECT_DOUBLE_EQ(editor->Model()->RowById(3).Watts, 25.67) << "kept to the hundredth";
    EXPECT_EQ(editor->Model()->RowById(6).ADC, 500);
}

TEST_F(EditorTest, FailedNormalisationReturnsToTheEnteredData) {
    Open(0);
    Capture(2, 100);
    TypeWatts(2, 10);
    editor->SetSelection(1);
    EXPECT_EQ(Messages.value(0), "You have only 2 calibration points\n\r  - Press Abort :");
    EXPECT_EQ(editor->Selection(), 0);
    EXPECT_FALSE(editor->NormalisedShown);
    EXPECT_EQ(editor->Model()->RowById(2).ADC, 100);
}

TEST_F(EditorTest, ChangesWhileNormalisedAreNotSaved) {
    Open(0);
    EnterWorkedExample();
    editor->RzBitBtn_CalClick();
    ASSERT_TRUE(editor->NormalisedShown);
    editor->findChild<QDoubleSpinBox*>("RzSpinEdit_WattsLed")->setValue(5.0);
    saveAnswer = Dir.filePath("a.fwd");
    editor->RzBitBtn_SaveClick();
    CalibrationRecord saved;
    ASSERT_TRUE(ReadCalibrationFile(saveAnswer, saved));
    EXPECT_EQ(saved.WattsLed, 20);
    EXPECT_EQ(saved.Points[5], (CalPoint{500, 10000}));
    EXPECT_EQ(saved.Table[16], 13000);
    EXPECT_EQ(IniData.fwdcalfile, saveAnswer);
    EXPECT_EQ(editor->windowTitle().right(7), "a.fwd ]");
}

TEST_F(EditorTest, OpenThenSaveIsByteIdentical) {
    Open(1);
    EnterWorkedExample();
    editor->findChild<QPlainTextEdit*>("RzMemo_Comment")->setPlainText("Dummy load\nbench 2");
    saveAnswer = Dir.filePath("first.ref");
    editor->RzBitBtn_SaveClick();
    // A file from elsewhere: a reserved word and spare comment bytes set.
    CalibrationRecord r;
    ASSERT_TRUE(ReadCalibrationFile(saveAnswer, r));
    EXPECT_EQ(CommentText(r), "Dummy load\r\nbench 2");
    r.Reserved = 1234;
    r.Comment[200] = 0x5a;
    ASSERT_TRUE(WriteCalibrationFile(saveAnswer, r));

    Open(1);
    openAnswer = saveAnswer;
    editor->RzBitBtn_OpenClick();
    saveAnswer = Dir.filePath("second.ref");
    editor->RzBitBtn_SaveClick();
    EXPECT_EQ(FileBytes(Dir.filePath("second.ref")), FileBytes(Dir.filePath("first.ref")));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(EditorTest, FailedSaveAndOpenKeepTheSetting) {
    IniData.fwdcalfile = Dir.filePath("good.fwd");
    WriteIniData();
    Open(0);
    EnterWorkedExample();
    saveAnswer = Dir.filePath("no/such/folder/x.fwd");
    editor->RzBitBtn_SaveClick();
    EXPECT_EQ(Messages.value(0), "Failed to save .. ? folder doesn't exist ?");
    EXPECT_EQ(IniData.fwdcalfile, Dir.filePath("good.fwd"));
    EXPECT_EQ(editor->FileName, "untitled");

    openAnswer = Dir.filePath("missing.fwd");
    editor->RzBitBtn_OpenClick();
    EXPECT_EQ(Messages.value(1), "Faioed to save .. ? file doesn't exist ?");
    EXPECT_EQ(IniData.fwdcalfile, Dir.filePath("good.fwd"));
    ReadIniData();
    EXPECT_EQ(IniData.fwdcalfile, Dir.filePath("good.fwd")) << "the store still names the good file";
    EXPECT_EQ(editor->Model()->RowById(6).ADC, 500) << "the grid shows the held record again";
}

TEST_F(EditorTest, SavingWithoutCapturesStillSaves) {
    Open(0);
    saveAnswer = Dir.filePath("empty.fwd");
    editor->RzBitBtn_SaveClick();
    EXPECT_EQ(Messages.value(0), "No ADC data  - Press OK to continue");
    CalibrationRecord saved;
    ASSERT_TRUE(ReadCalibrationFile(saveAnswer, saved));
    EXPECT_EQ(saved.Table, (std::array<int32_t, 32>{}));
    EXPECT_EQ(saved.MismatchWatts, 40) << "the hidden box's value is saved too";
}

TEST_F(EditorTest, SendToTheModuleSimulator) {
    SimProcess sim({"--upload-file", Dir.filePath("received")});
    TComPort port;
    port.SetDeviceName(sim.DevicePath());
    port.Open();
    host.Port = &port;
    Open(1);
    EnterWorkedExample();
    editor->Timing.settleMs = 10;
    editor->Timing.byteGapMs = 1;
    editor->RzBitBtn_VantorClick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Checksum returned from Tolvex PIC16F876 is OK   = ")) << Messages[0].toStdString();
    EXPECT_TRUE(editor->NormalisedShown);
    EXPECT_EQ(port.ReadTimeout(), 200);
    EXPECT_EQ(FileBytes(Dir.filePath("received")).size(), 500);
    EXPECT_TRUE(editor->findChild<QPushButton*>("RzBitBtn_Vantor")->isEnabled());
}

TEST_F(EditorTest, SendWithAFailingNormalisationSendsNothing) {
    Open(0);
    Capture(2, 100);
    editor->RzBitBtn_VantorClick();
    EXPECT_EQ(Messages.value(0), "You have only 2 calibration points\n\r  - Press Abort :");
    EXPECT_EQ(editor->Selection(), 0);
    EXPECT_TRUE(host.memory.Written.isEmpty());
}
