// Calibration ▸ Calibration sets… and Upload history…: sets added from the pair in use or from
// files, refused where they would overlap, used, exported and imported,
// removed after asking, and uploaded to the module simulator whole.

#include "calibration/CalibrationSetsWindow.h"
#include "calibration/UploadHistoryWindow.h"
#include "link/ComPort.h"
#include "link/SerialWorker.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"
#include "tests/support/WorkedExample.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::calibration;

namespace {

// Runs the calibration sets window and the upload history window through their buttons and tables,
// with dialogs answered by the test. The fixture fills a host with the pair in use, two bands and
// callbacks; the window reads its sets from a directory that outlasts it, so opening it again
// shows what was kept. Dialog answers must be arranged before the click that opens the dialog.
// Uploads go over a serial worker to the module simulator, and their results are read back from
// the history file.
struct SetsWindowTest : testing::Test, UiFixture {
    SetsWindowTest() {
        host.forwardInUse = WorkedExampleEntered();
        host.reflectedInUse = WorkedExampleEntered();
        // Makes the two records differ, so the table's comment column shows which of them it was
        // taken from.
        SetCommentText(host.reflectedInUse, "reflected in use");
        host.bands = {{"40 m", 7.0e6, 7.3e6}, {"20 m", 14.0e6, 14.35e6}};
        host.use = [this](const CalibrationSet& set) { used = set.name; };
        // Short pauses keep the upload quick; the other end is a simulator.
        host.timing.settleMs = 10;
        host.timing.byteGapMs = 1;
    }
    // Each call builds a fresh window on the same directory and drops the one before, which is how
    // the tests show that sets are kept.
    void Open() { window = std::make_unique<CalibrationSetsWindow>(Dir.filePath("sets"), host, Boxes()); }
    QTableWidget* Table() { return window->findChild<QTableWidget*>("SetsTable"); }
    void Click(const char* name) { window->findChild<QPushButton*>(name)->click(); }
    // The set editor, answered with the band at `band` of the starting table.
    void NextEditorTakesBand(int band, bool* refused = nullptr) {
        OnNextModal([band, refused](QWidget* dialog) {
            // The list has one entry ahead of the bands, so band 0, the 40 m band, is at index 1.
            dialog->findChild<QComboBox*>("SetBand")->setCurrentIndex(band + 1);
            auto* editor = qobject_cast<QDialog*>(dialog);
            editor->accept();
            // A refused set leaves the dialog open after accept. It is then rejected here, or the
            // click that opened it would not return. The flag is set only if an error text is
            // shown, and is left alone when the set is accepted.
            if (refused && editor->isVisible()) {
                *refused = !dialog->findChild<QLabel*>("SetError")->text().isEmpty();
                editor->reject();
            }
        });
    }
    int Row(const QString& name) {
        for (int r = 0; r < Table()->rowCount(); ++r)
            if (Table()->item(r, 0)->text() == name)
                return r;
        // No such set. Callers pass the result on to selectRow.
        return -1;
    }
    SetsWindowHost host;
    QString used;
    std::unique_ptr<CalibrationSetsWindow> window;
};

} // namespace

TEST_F(SetsWindowTest, AddUseExportImportRemove) {
    Open();
    NextEditorTakesBand(1);
    Click("SetsAddInUse");
    ASSERT_EQ(Table()->rowCount(), 1);
    // The band edges are given in Hz and shown in MHz with four decimals: 14.0e6 becomes 14.0000.
    EXPECT_EQ(Table()->item(0, 1)->text(), "14.0000");
    EXPECT_EQ(Table()->item(0, 2)->text(), "14.3500");
    EXPECT_EQ(Table()->item(0, 4)->text(), "reflected in use");
    EXPECT_EQ(Table()->item(0, 5)->text(), "never");

    bool refused = false;
    NextEditorTakesBand(1, &refused);
    Click("SetsAddInUse");
    EXPECT_TRUE(refused) << "the same range again";
    EXPECT_EQ(Table()->rowCount(), 1);

    Table()->selectRow(Row("20 m"));
    Click("SetsUse");
    EXPECT_EQ(used, "20 m");

    // Export and import are given the same path, so the import reads back exactly what the export
    // wrote.
    const QString exported = Dir.filePath("20m.set");
    host.askSaveFile = [&](const QString&, const QString&) { return exported; };
    host.askOpenFile = [&](const QString&, const QString&) { return exported; };
    Open(); // with the file questions answered; the sets are read again
    ASSERT_EQ(Table()->rowCount(), 1) << "kept";
    Table()->selectRow(0);
    Click("SetsExport");
    Recorder.AnswerWith([](const MessageRequest&) { return MessageAnswer::Yes; });
    // The buttons act on the selected row, so the selection is made again before the removal.
    Table()->selectRow(0);
    Click("SetsRemove");
    EXPECT_EQ(Messages.last(), "Remove the calibration set \"20 m\"?");
    EXPECT_EQ(Table()->rowCount(), 0);
    Click("SetsImport");
    ASSERT_EQ(Table()->rowCount(), 1);
    EXPECT_EQ(Table()->item(0, 0)->text(), "20 m");
}

TEST_F(SetsWindowTest, UploadSendsBothRecordsAndNotesIt) {
    SimProcess sim({"--upload-file", Dir.filePath("received")});
    link::ComPort port;
    port.SetDeviceName(sim.DevicePath());
    port.Open();
    link::SerialWorker worker(port, link::PollerTiming());
    // Set before Open, so that the window is built with a link to upload over.
    host.serial = &worker;
    Open();
    NextEditorTakesBand(0);
    Click("SetsAddInUse");
    ASSERT_EQ(Table()->rowCount(), 1);
    Table()->selectRow(0);
    Click("SetsUpload");
    // One verdict for each record of the pair. The messages are printed on failure, since they
    // tell what went wrong.
    ASSERT_EQ(Messages.size(), 2) << Messages.join(" | ").toStdString();
    for (const QString& verdict : Messages)
        EXPECT_TRUE(verdict.startsWith("Checksum returned from Tolvex PIC16F876 is OK")) << verdict.toStdString();
    EXPECT_NE(Table()->item(0, 5)->text(), "never");
    const std::vector<UploadEntry> history = UploadHistory(UploadHistory::UserFile()).Read();
    // Fatal on failure, as the lines below index both entries.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].direction, CalDirection::Forward);
    EXPECT_EQ(history[1].direction, CalDirection::Reflected);
    EXPECT_EQ(history[1].source, "40 m");
    EXPECT_TRUE(history[1].Succeeded());
}

// The history newest first, filtered by set or file, exported as CSV.
TEST(UploadHistoryWindow, ShowsFiltersAndExports) {
    UiFixture ui;
    const UploadHistory history(ui.Dir.filePath("uploads.csv"));
    const CalibrationRecord record = WorkedExampleEntered();
    // The three entries differ in their checksums, 11, 12 and 13, which serve to tell them apart
    // below. The second comes from a file, not a set, and has failed.
    ASSERT_TRUE(history.Append(UploadOf(CalDirection::Forward, "20 m", record, 11, "11", {})));
    ASSERT_TRUE(history.Append(UploadOf(CalDirection::Reflected, "/x/a.ref", record, 12, "timeout",
                                        QStringLiteral("no reply"))));
    ASSERT_TRUE(history.Append(UploadOf(CalDirection::Reflected, "20 m", record, 13, "13", {})));
    const QString exported = ui.Dir.filePath("export.csv");
    UploadHistoryWindow window(ui.Dir.filePath("uploads.csv"), ui.Boxes(), nullptr,
                               [&](const QString&, const QString&) { return exported; });
    auto* table = window.findChild<QTableWidget*>("UploadsTable");
    ASSERT_EQ(table->rowCount(), 3);
    // Row 0 is the entry appended last, so the table reverses the order of the file.
    EXPECT_EQ(table->item(0, 4)->text(), "13") << "newest first";
    EXPECT_EQ(table->item(1, 3)->text(), "failed: no reply");
    auto* filter = window.findChild<QComboBox*>("UploadsFilter");
    // Leaves out the entry from the file /x/a.ref and keeps the two of the set.
    filter->setCurrentText("20 m");
    ASSERT_EQ(table->rowCount(), 2);
    window.findChild<QPushButton*>("UploadsExport")->click();
    // The export follows the filter but not the order on screen: read back, 11 comes before 13,
    // oldest first. It can be read by the same class as the history itself.
    const std::vector<UploadEntry> back = UploadHistory(exported).Read();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].checksumSent, 11);
    EXPECT_EQ(back[1].checksumSent, 13);
}
