// Auto capture in the calibration editor: the module simulator steps its
// power, the reference-meter simulator follows it, and each settled point
// fills the next free row.
#include "calibration/CalibrationEditor.h"
#include "help/HtmlHelp.h"
#include "link/ComPort.h"
#include "link/SerialWorker.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace merlow;
using namespace merlow::calibration;

namespace {

struct ModuleHost : CalibrationHost {
    link::ComPort port;
    link::SerialWorker worker{port, link::PollerTiming(), '.'};
    help::HtmlHelp help{nullptr};
    int32_t LiveAdc(CalDirection) const override { return 0; }
    bool NoValidReading() const override { return false; }
    link::SerialWorker& Serial() override { return worker; }
    help::HtmlHelp& Help() override { return help; }
};

struct ReferenceCaptureTest : testing::Test, UiFixture {
    QTemporaryDir dir;
    QString counts = dir.filePath("counts");
    SimProcess module{{"--quiet", "--fwd", "steps:100:900:7:0.8", "--ref", "fixed:40", "--count-file", counts}};
    RefMeterProcess meter{{"--count-file", counts}};
    ModuleHost host;
    std::unique_ptr<CalibrationEditor> editor;

    void SetUp() override {
        host.worker.OpenPort(module.DevicePath());
        ASSERT_TRUE(WaitUntil([&] { return host.worker.PortOpen(); }, 3000));
        CalEditorSettings settings{dir.filePath("x.fwd")};
        settings.Reference.Url = meter.Url();
        settings.Reference.SettleSeconds = 0.3;
        editor = std::make_unique<CalibrationEditor>(host, CalDirection::Forward, settings, Boxes());
        editor->Prepare();
        editor->show();
    }
    template <typename T> T* Find(const char* name) { return editor->findChild<T*>(name); }
    QString Status() { return Find<QLabel>("RefMeter_Status")->text(); }
    int FilledRows() {
        int filled = 0;
        for (int id = 2; id <= kCalPointCount; ++id)
            filled += editor->Session().Model().RowById(id).ADC != 0;
        return filled;
    }
};

} // namespace

TEST_F(ReferenceCaptureTest, AutoCaptureFillsTheNextFreeRowsWithSettledPoints) {
    Find<QPushButton>("RefMeter_Test")->click();
    ASSERT_TRUE(WaitUntil([&] { return Status() == "Merlow,RefMeterSim,0,1.0"; }, 3000)) << Status().toStdString();

    Find<QCheckBox>("RefMeter_AutoCapture")->click();
    EXPECT_FALSE(Find<QLineEdit>("RefMeter_Url")->isEnabled()) << "the link's settings hold while it runs";
    ASSERT_TRUE(WaitUntil([&] { return FilledRows() >= 3; }, 8000));
    Find<QCheckBox>("RefMeter_AutoCapture")->click(); // off: nothing more is filled
    const int filled = FilledRows();
    EXPECT_FALSE(WaitUntil([&] { return FilledRows() != filled; }, 1200)) << "past a level's hold";
    for (int id = 2; id <= filled + 1; ++id) {
        const CalGridRow& row = editor->Session().Model().RowById(id);
        EXPECT_TRUE(QList<int>({100, 233, 367, 500, 633, 767, 900}).contains(row.ADC)) << row.ADC;
        EXPECT_EQ(row.Watts, std::round(200 * std::pow(row.ADC / 1000.0, 2) * 100) / 100) << "in hundredths, rounded";
    }
    const QModelIndex current = editor->findChild<QTableView*>()->currentIndex();
    EXPECT_EQ(current.siblingAtColumn(0).data().toInt(), filled + 1) << "the row just filled is shown";

    editor->close();
    EXPECT_EQ(editor->Session().Settings.Reference.Url, meter.Url()) << "handed back to be stored";
}

TEST_F(ReferenceCaptureTest, AFailingMeterEndsAutoCaptureWithItsMessageAndFillsNothing) {
    meter.Apply("fault garbage");
    Find<QCheckBox>("RefMeter_AutoCapture")->click();
    const QString message = "Reference meter " + meter.Url() + ": the answer \"OVLD#!\" to \"MEAS:POW?\" is not a number";
    ASSERT_TRUE(WaitUntil([&] { return Status() == message; }, 3000)) << Status().toStdString();
    EXPECT_FALSE(Find<QCheckBox>("RefMeter_AutoCapture")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>("RefMeter_Url")->isEnabled());
    EXPECT_EQ(FilledRows(), 0);

    // Retried once the meter answers again.
    meter.Apply("fault none");
    Find<QCheckBox>("RefMeter_AutoCapture")->click();
    EXPECT_TRUE(WaitUntil([&] { return FilledRows() >= 1; }, 5000));
    editor->close();
}
