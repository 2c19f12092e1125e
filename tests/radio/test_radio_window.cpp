// The main window following the radio: the set of the band converts from
// the next reading on, the status bar says where the radio is, and a radio
// that goes away is said and rejoined.

#include "app/MainWindow.h"
#include "calibration/CalibrationSets.h"
#include "calibration/UploadHistory.h"
#include "radio/RadioDialog.h"
#include "tests/radio/Rigctld.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"
#include "tests/support/WorkedExample.h"
#include "readings/AlarmStrip.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::calibration;
using namespace merlow::config;

namespace {

// Makes records that differ in comment and LED watts, so that comparing them tells forward from
// reflected and one band from the other.
CalibrationRecord Record(const char* comment, int32_t wattsLed) {
    CalibrationRecord record;
    record.WattsLed = wattsLed;
    SetCommentText(record, QString::fromLatin1(comment));
    return record;
}

struct RadioWindowTest : testing::Test, UiFixture {
    RadioWindowTest() {
        CalibrationSets sets(CalibrationSets::UserFolder());
        EXPECT_TRUE(sets.Add({"20 m", 14.0e6, 14.35e6, Record("fwd 20", 10), Record("ref 20", 11), {}, {}}));
        EXPECT_TRUE(sets.Add({"40 m", 7.0e6, 7.3e6, Record("fwd 40", 20), Record("ref 40", 21), {}, {}}));
    }
    // The label must exist in the window, as findChild gives null for an unknown name and the
    // result is used at once.
    QString Status(MainWindow& w) { return w.findChild<QLabel*>("RadioStatus")->text(); }
    Rigctld radio;
};

} // namespace

TEST_F(RadioWindowTest, TheSetOfTheBandConvertsAndTheStatusSaysWhere) {
    SKIP_WITHOUT_RIGCTLD();
    ASSERT_TRUE(radio.Start());
    radio.Rigctl({"F", "14205000"});
    // The settings are stored before the window is built from the same store, so the window starts
    // with this radio. The 100 ms poll keeps the waits below short.
    ChangeStoredSettings([&](ProgramSettings& s) {
        s.comport = "COM9";
        s.Radio.Url = radio.Url();
        s.Radio.PollMs = 100;
    });
    MainWindow w(Store(), Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return Status(w) == "14.205 MHz · 20 m"; }, 5000)) << Status(w).toStdString();
    EXPECT_EQ(w.ForwardCalibration(), Record("fwd 20", 10));
    EXPECT_EQ(w.ReflectedCalibration(), Record("ref 20", 11));
    EXPECT_EQ(w.findChild<QLabel*>("RzLabel_FwdCalFile")->text().trimmed(), "Forward cal.: set 20 m");

    radio.Rigctl({"F", "7100000"});
    // This waits for the calibration, and the status is then checked without a wait: the two must
    // change together.
    ASSERT_TRUE(WaitUntil([&] { return w.ForwardCalibration() == Record("fwd 40", 20); }, 3000));
    EXPECT_EQ(Status(w), "7.100 MHz · 40 m");
    radio.Rigctl({"F", "10120000"});
    // 10.12 MHz is outside both stored ranges, so only the status changes.
    ASSERT_TRUE(WaitUntil([&] { return Status(w) == "no set for 10.120 MHz · 30 m"; }, 3000));
    EXPECT_EQ(w.ForwardCalibration(), Record("fwd 40", 20)) << "outside every range the last pair stays";

    radio.Kill();
    ASSERT_TRUE(WaitUntil([&] { return Status(w) == "Radio: not answering"; }, 5000));
    EXPECT_FALSE(w.findChild<QLabel*>("RadioStatus")->toolTip().isEmpty()) << "the reason";
    // The restart uses the same port, so the stored address still holds. 14.1 MHz differs from the
    // last frequency read, so the status can only come from a new reading.
    ASSERT_TRUE(radio.Start());
    radio.Rigctl({"F", "14100000"});
    EXPECT_TRUE(WaitUntil([&] { return Status(w) == "14.100 MHz · 20 m"; }, 10000)) << "rejoined";
}

// The radio is chosen in Setup ▸ Radio… and kept in the settings.
TEST_F(RadioWindowTest, TheRadioIsChosenInTheDialogAndKept) {
    SKIP_WITHOUT_RIGCTLD();
    ASSERT_TRUE(radio.Start());
    radio.Rigctl({"F", "7050000"});
    ChangeStoredSettings([](ProgramSettings& s) { s.comport = "COM9"; });
    MainWindow w(Store(), Boxes());
    w.show();
    EXPECT_FALSE(w.findChild<QLabel*>("RadioStatus")->isVisible()) << "no radio: nothing shown";
    // The handler is registered before the action is triggered, because the modal dialog has to be
    // filled in and closed while it is open.
    OnNextModal([&](QWidget* dialog) {
        dialog->findChild<QRadioButton*>("RadioRigctld")->setChecked(true);
        dialog->findChild<QLineEdit*>("RadioWhere")->setText("no-such-host:x");
        // The first accept must leave the dialog open, since x is no port number; the second, with
        // a real address, closes it.
        qobject_cast<QDialog*>(dialog)->accept();
        EXPECT_TRUE(dialog->isVisible()) << "an address that is none is refused";
        dialog->findChild<QLineEdit*>("RadioWhere")->setText(QStringLiteral("127.0.0.1:%1").arg(radio.Port()));
        qobject_cast<QDialog*>(dialog)->accept();
    });
    w.findChild<QAction*>("Menu_Radio")->trigger();
    EXPECT_TRUE(WaitUntil([&] { return Status(w) == "7.050 MHz · 40 m"; }, 5000)) << Status(w).toStdString();
    // Only host and port were typed, yet the full address with its rigctld scheme is what is
    // stored.
    EXPECT_EQ(StoredSettings().Radio.Url, radio.Url());
}

// With "unkey the radio when the alarm trips" on, a trip sends PTT off at
// once and the alarm strip says so.
TEST_F(RadioWindowTest, AnAlarmThatTripsUnkeysTheRadio) {
    SKIP_WITHOUT_RIGCTLD();
    ASSERT_TRUE(radio.Start());
    radio.Rigctl({"T", "1"});
    // Confirms that PTT is on, so the 0 at the end can be put down to the alarm.
    ASSERT_EQ(radio.Rigctl({"t"}).value(0), "1");
    ASSERT_TRUE(WriteCalibrationFile(Dir.filePath("w.cal"), WorkedExampleConverted()));
    PtyPair pty;
    ChangeStoredSettings([&](ProgramSettings& s) {
        s.comport = pty.SlavePath();
        s.fwdcalfile = s.refcalfile = Dir.filePath("w.cal");
        s.Bench.AlarmSwr = 2.5;
        s.Radio.Url = radio.Url();
        // With band following off, no stored set can take the place of w.cal, whose conversion
        // gives the SWR that trips the alarm.
        s.Radio.FollowBand = false;
    });
    MainWindow w(Store(), Boxes());
    w.show();
    // Frames are sent only once the window has the port open.
    ASSERT_TRUE(WaitUntil([&] { return w.Serial().PortOpen(); }, 3000));
    // The box is offered with a radio set; ticked, it is kept.
    OnNextModal([](QWidget* dialog) {
        auto* unkey = dialog->findChild<QCheckBox*>("BenchUnkeyRadio");
        ASSERT_NE(unkey, nullptr);
        EXPECT_FALSE(unkey->isChecked()) << "off by default";
        unkey->setChecked(true);
        qobject_cast<QDialog*>(dialog)->accept();
    });
    w.findChild<QAction*>("Menu_AlarmDisplay")->trigger();
    EXPECT_TRUE(StoredSettings().Radio.UnkeyOnAlarm);
    // A frequency in the status shows that the radio has been reached before the alarm is made to
    // trip.
    ASSERT_TRUE(WaitUntil([&] { return Status(w).contains("MHz"); }, 5000));

    // Forward 100 and reflected 20 read an SWR of 2.59 with 10 W forward.
    for (int i = 0; i < 3; ++i) {
        // Each number is padded to six characters, as in "$$F   100R    20". The forward value
        // rises by one per frame, so the wait below can tell that this very frame was taken before
        // the next is sent.
        pty.Send(QString::asprintf("$$F%6dR%6d\r", 100 + i, 20).toLatin1());
        ASSERT_TRUE(WaitUntil([&] { return w.FwdAdc() == 100 + i; }, 3000));
    }
    auto* strip = w.findChild<readings::AlarmStrip*>("BenchAlarmStrip");
    // The strip reports the unkeying once it is done, so after this wait PTT can be read straight
    // away.
    ASSERT_TRUE(WaitUntil([&] { return strip->Text().contains("The radio was unkeyed."); }, 5000))
        << strip->Text().toStdString();
    EXPECT_EQ(radio.Rigctl({"t"}).value(0), "0");
}

// Upload on band change: once the radio has stayed on a band for five
// seconds without a carrier, its set goes up to the module, both records.
TEST_F(RadioWindowTest, ABandsSetIsUploadedOnceTheBandHasSettled) {
    SKIP_WITHOUT_RIGCTLD();
    ASSERT_TRUE(radio.Start());
    radio.Rigctl({"F", "21200000"});
    CalibrationSets sets(CalibrationSets::UserFolder());
    // The fixture has no set for 21.2 MHz, so this one is added before the window starts. Both its
    // records are the worked example as entered.
    ASSERT_TRUE(sets.Add({"15 m", 21.0e6, 21.45e6, WorkedExampleEntered(), WorkedExampleEntered(), {}, {}}));
    // A forward reading of 0 means no carrier, so the five seconds can run out undisturbed.
    SimProcess sim({"--fwd", "fixed:0", "--ref", "fixed:0", "--upload-file", Dir.filePath("received")});
    ChangeStoredSettings([&](ProgramSettings& s) {
        s.comport = sim.DevicePath();
        s.Radio.Url = radio.Url();
        s.Radio.PollMs = 100;
        s.Radio.UploadOnBandChange = true;
    });
    MainWindowServices services(Store());
    // The upload's pauses are cut short so that both records, after the five seconds of settling,
    // fit into the 20 second wait.
    services.uploadTiming.settleMs = 10;
    services.uploadTiming.byteGapMs = 1;
    MainWindow w(services, Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return Status(w) == "21.200 MHz · 15 m"; }, 5000)) << Status(w).toStdString();
    // One verdict arrives per record, forward and reflected, hence two messages.
    EXPECT_TRUE(WaitUntil([&] { return Messages.size() >= 2; }, 20000)) << Messages.join(" | ").toStdString();
    for (const QString& verdict : Messages)
        EXPECT_TRUE(verdict.startsWith("Checksum returned from Tolvex PIC16F876 is OK")) << verdict.toStdString();
    const std::vector<UploadEntry> history = UploadHistory(UploadHistory::UserFile()).Read();
    // The history too has one entry per record, and its source is the name of the set.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].source, "15 m");
    // Loaded afresh from the folder, so the upload time must have been saved and not just held by
    // the window.
    CalibrationSets after(CalibrationSets::UserFolder());
    ASSERT_TRUE(after.Load());
    EXPECT_TRUE(after.Find("15 m")->lastUpload.isValid());
    // The condition is never true, so this simply lets a second pass, about ten polls of the
    // radio, in which no further message may appear.
    WaitUntil([] { return false; }, 1000);
    EXPECT_EQ(Messages.size(), 2) << "once, not again while on the band";
}

// Works on the dialog alone with an address that names a model, so it needs neither rigctld nor a
// serial device.
TEST(RadioDialog, AModelIsFoundByItsNameAndKeptWithItsDevice) {
    UiFixture ui;
    radio::RadioSettings given;
    given.Url = "hamlib:1:/dev/ttyS1?baud=9600";
    radio::RadioDialog dialog(given);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("RadioModel")->isChecked());
    // Read before any field is touched: the baud rate in the address must survive although nothing
    // was edited.
    EXPECT_EQ(dialog.Chosen().Url, given.Url) << "shown as given, given back untouched";
    dialog.findChild<QLineEdit*>("RadioModelFilter")->setText("dummy");
    auto* models = dialog.findChild<QComboBox*>("RadioModelList");
    // Without at least one match the loop below would check nothing and still pass.
    ASSERT_GE(models->count(), 1);
    for (int i = 0; i < models->count(); ++i)
        EXPECT_TRUE(models->itemText(i).contains("Dummy", Qt::CaseInsensitive)) << models->itemText(i).toStdString();
    dialog.findChild<QRadioButton*>("RadioOff")->setChecked(true);
    // Off wins over the model and filter still filled in: the address comes back empty, which
    // stands for no radio.
    EXPECT_EQ(dialog.Chosen().Url, "");
}
