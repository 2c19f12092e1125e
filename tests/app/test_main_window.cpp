// The main window offscreen: loading calibrations, the port, the live loop.
#include "app/MainWindow.h"
#include "base/ProgramFolders.h"
#include "base/ShortenPath.h"
#include "calibration/CalibrationEditor.h"
#include "link/ComPort.h"
#include "link/PortAccess.h"
#include "link/PortDialog.h"
#include "config/ProgramSettings.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"
#include "tests/support/WorkedExample.h"
#include "widgets/BarMeter.h"
#include "widgets/LedCounter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;

namespace {

// A missing label yields a text that names it, so a comparison fails readably instead of crashing
// on a null pointer.
QString Text(const QWidget& w, const char* name) {
    auto* label = w.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

QColor TextColour(const QWidget& w, const char* name) {
    return w.findChild<QLabel*>(name)->palette().color(QPalette::WindowText);
}

// The menu is enabled in a new window, disabled after a port fails to open and enabled again once
// one opens. That makes it a sign that the window has handled the outcome, not just the serial
// worker.
bool CalibrationMenuEnabled(const MainWindow& w) {
    return w.findChild<QMenu*>("Menu_Calibration")->isEnabled();
}


// The tests build their windows themselves, each after storing the settings it needs. A window is
// a local of the test body and so is gone before the fixture's folder and store.
struct MainWindowTest : testing::Test, UiFixture {
    // Call this before building the MainWindow, which reads the stored names as it is constructed.
    void StoreFiles(const QString& port, const QString& fwd, const QString& ref) {
        ChangeStoredSettings([&](ProgramSettings& s) {
            s.comport = port;
            s.fwdcalfile = fwd;
            s.refcalfile = ref;
        });
    }
    QString Path(const char* name) { return Dir.filePath(name); }
    // Setup ▸ Port…, the port typed and OK pressed, as a user would.
    static void ChoosePort(MainWindow& w, const QString& port) {
        // The handler is registered first, since trigger() does not return while the modal dialog
        // is open. It owns a copy of the port name.
        OnNextModal([port](QWidget* dialog) {
            dialog->findChild<QComboBox*>("RzCB_comsel")->setEditText(port);
            dialog->findChild<QPushButton*>("RzBitBtn1")->click();
        });
        w.findChild<QAction*>("Menu_comsel")->trigger();
    }
};

} // namespace

// The window is never shown here, so the start-up attempt on COM1 does not take place and the
// calibration menu keeps its initial state.
TEST_F(MainWindowTest, FirstStartWithoutCalibrationFiles) {
    StoreFiles("COM1", Path("none.fwd"), Path("none.ref"));
    MainWindow w(Store(), Boxes());
    EXPECT_EQ(w.windowTitle(), " MERLOW");
    EXPECT_EQ(Text(w, "RzLabel_FwdCalFile"), "Forward calibration file not loaded");
    EXPECT_EQ(Text(w, "RzLabel_RefCalFile"), "Reflected calibration file not loaded");
    for (int n = 1; n <= 12; ++n) {
        EXPECT_EQ(Text(w, qPrintable(QStringLiteral("RzLabel_F%1").arg(n))), "0.0");
        EXPECT_EQ(Text(w, qPrintable(QStringLiteral("RzLabel_RS%1").arg(n))), "0.00");
    }
    EXPECT_EQ(Text(w, "RzLabel12"), "3.75");
    EXPECT_TRUE(CalibrationMenuEnabled(w)) << "enabled until the first port attempt";
    EXPECT_TRUE(QFile::exists(StorePath())) << "the settings key is created";
}

TEST_F(MainWindowTest, AShortForwardFileAndAGoodReflectedOne) {
    QFile shortFile(Path("short.fwd"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // The content is all zeros and the length is what makes the file unusable. The window has to
    // treat it like a missing file, with the same label text and a scale left at 0.0.
    shortFile.write(QByteArray(751, 0));
    shortFile.close();
    ASSERT_TRUE(WriteCalibrationFile(Path("good.ref"), WorkedExampleConverted()));
    StoreFiles("COM1", Path("short.fwd"), Path("good.ref"));
    MainWindow w(Store(), Boxes());
    EXPECT_EQ(Text(w, "RzLabel_FwdCalFile"), "Forward calibration file not loaded");
    EXPECT_TRUE(Text(w, "RzLabel_RefCalFile").startsWith("Reflected cal.: "));
    EXPECT_TRUE(Text(w, "RzLabel_RefCalFile").endsWith("good.ref"));
    // The two directions load independently: the reflected scale takes its value from the good
    // file while the forward one stays at its default.
    EXPECT_EQ(Text(w, "RzLabel_R12"), "24.0");
    EXPECT_EQ(Text(w, "RzLabel_F12"), "0.0");
    EXPECT_EQ(w.ReflectedCalibration(), WorkedExampleConverted());
}

TEST(PathShortening, LeadingFoldersGiveWayFirst) {
    // Measuring one unit for each character lets the limits be counted by hand; the window's label
    // is measured in pixels instead.
    auto chars = [](const QString& s) { return static_cast<int>(s.size()); };
    const QString path = "/home/tech/benches/station4/calibrations/2026/radio.fwd";
    EXPECT_EQ(ShortenPath(path, 100, chars), path);
    // The shortened path has 41 characters. Keeping "/benches" as well would make 49, over the
    // limit of 45, so that folder goes too.
    EXPECT_EQ(ShortenPath(path, 45, chars), "/.../station4/calibrations/2026/radio.fwd");
    EXPECT_EQ(ShortenPath(path, 20, chars), "/.../2026/radio.fwd");
    // This form is exactly 14 characters long, so a width equal to the limit still fits. One less,
    // in the next check, costs the leading slash.
    EXPECT_EQ(ShortenPath(path, 14, chars), "/.../radio.fwd");
    EXPECT_EQ(ShortenPath(path, 13, chars), ".../radio.fwd");
    // The bare name has 9 characters and is returned although the limit is 5, so a caller cannot
    // count on the result fitting.
    EXPECT_EQ(ShortenPath(path, 5, chars), "radio.fwd") << "the file name is never cut";
}

TEST_F(MainWindowTest, DeepPathsFitTheLabel) {
    QString deep = Dir.path();
    // The twelve folders add 194 characters to the temporary folder's path, far more than the
    // label has room for.
    for (int i = 0; i < 12; ++i)
        deep += QStringLiteral("/folder_number_%1").arg(i);
    ASSERT_TRUE(QDir().mkpath(deep));
    ASSERT_TRUE(WriteCalibrationFile(deep + "/deep.fwd", WorkedExampleConverted()));
    StoreFiles("COM1", deep + "/deep.fwd", Path("none.ref"));
    MainWindow w(Store(), Boxes());
    const QString text = Text(w, "RzLabel_FwdCalFile");
    EXPECT_TRUE(text.startsWith("   Forward cal.: /.../")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("/folder_number_11/deep.fwd")) << text.toStdString();
    // The limit applies to the path alone, so the heading in front of it is cut off before
    // measuring.
    const QString path = text.mid(QStringLiteral("   Forward cal.: ").size());
    EXPECT_LE(QFontMetrics(w.font()).horizontalAdvance(path), MainWindow::kCalFileLabelWidth);
}

TEST_F(MainWindowTest, APortTheUserMayNotOpenAddsHowToGetTheRight) {
    PtyPair pty;
    // With no permission bits left, opening fails for an ordinary user but not for root, who
    // passes such checks. Hence the change of user below, which lets the test work when run as
    // root.
    ASSERT_EQ(chmod(QFile::encodeName(pty.SlavePath()).constData(), 0), 0);
    StoreFiles(pty.SlavePath(), Path("none.fwd"), Path("none.ref"));
    MainWindow w(Store(), Boxes());
    // The port opens on its own thread: that thread is the ordinary user.
    std::unique_ptr<AsOrdinaryUser> ordinary;
    // The job is queued before the window is shown, so the port's thread has changed its user by
    // the time the start-up opens the port.
    w.Serial().Run([&](link::ISerialPort&) {
        ordinary = std::make_unique<AsOrdinaryUser>();
        return link::PortAfterJob::Usable;
    });
    w.show(); // the start-up opens the stored port
    ASSERT_TRUE(WaitUntil([&] { return !Messages.isEmpty(); }, 3000));
    // The change of user is undone on the thread that made it. The wait that follows keeps this
    // function from leaving, and destroying the pointer on the test's own thread, while the job is
    // still pending.
    w.Serial().Run([&](link::ISerialPort&) {
        ordinary.reset();
        return link::PortAfterJob::Usable;
    });
    ASSERT_TRUE(WaitUntil([&] { return !ordinary; }, 3000));
    ASSERT_EQ(Messages.size(), 1);
    // The reason comes from strerror, so the expected text follows the system's wording instead of
    // a fixed English one. The hint about permissions is the last part of the message.
    EXPECT_EQ(Messages[0], "Failed to open serial port " + pty.SlavePath() +
                               "\r\nThis port may not exist on you computer -  If so please select another."
                               "\r\n    Press OK:\r\n" + pty.SlavePath() + ": " +
                               QString::fromLocal8Bit(strerror(EACCES)) + "\r\n" +
                               link::PortPermissionHint(pty.SlavePath()));
    EXPECT_TRUE(Messages[0].contains("permissions must be changed")) << Messages[0].toStdString();
    EXPECT_FALSE(w.Serial().PortOpen());
}

TEST_F(MainWindowTest, APortInUseSaysSoAfterTheMessage) {
    PtyPair pty;
    // This second handle takes the device first and holds it until the test ends, so the window's
    // own attempt meets a busy port.
    link::ComPort other;
    other.SetDeviceName(pty.SlavePath());
    other.Open();
    StoreFiles(pty.SlavePath(), Path("none.fwd"), Path("none.ref"));
    MainWindow w(Store(), Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return !Messages.isEmpty(); }, 3000));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].endsWith("If so please select another.\r\n    Press OK:\r\n" + pty.SlavePath() + ": " +
                                     QString::fromLocal8Bit(strerror(EBUSY)) + ": the port is already in use"))
        << Messages[0].toStdString();
}

TEST_F(MainWindowTest, AFailingPortThenAGoodOne) {
    PtyPair pty;
    StoreFiles("COM9", Path("none.fwd"), Path("none.ref"));
    MainWindow w(Store(), Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return !Messages.isEmpty(); }, 3000)) << "the start-up timer opens the port";
    // The last part repeats COM9 as it was stored, while COM8 is reported as /dev/ttyS7 in a later
    // test.
    EXPECT_EQ(Messages.value(0), "Failed to open serial port COM9\r\nThis port may not exist on you computer -  "
                                 "If so please select another.\r\n    Press OK:\r\nCOM9: " +
                                     QString::fromLocal8Bit(strerror(ENOENT)));
    EXPECT_FALSE(w.Serial().PortOpen());
    EXPECT_FALSE(w.Serial().Polling());
    EXPECT_FALSE(CalibrationMenuEnabled(w));
    EXPECT_EQ(Text(w, "RzStatusPane_left"), "Invalid serial port selection!");
    EXPECT_EQ(TextColour(w, "RzStatusPane_left"), QColor(Qt::red));
    EXPECT_EQ(Text(w, "RzStatusPane_Middle"), "COM9");
    EXPECT_TRUE(w.findChild<QLabel*>("RzStatusPane_Middle")->font().strikeOut());
    EXPECT_EQ(TextColour(w, "RzStatusPane_Middle"), QColor(Qt::red));
    EXPECT_FALSE(w.SummaryTempFile().isEmpty());

    ChoosePort(w, pty.SlavePath());
    // The menu is awaited and not PortOpen(), because the label checks below need the window
    // itself to have reacted to the opened port.
    ASSERT_TRUE(WaitUntil([&] { return CalibrationMenuEnabled(w); }, 3000));
    EXPECT_TRUE(w.Serial().PortOpen());
    EXPECT_EQ(Text(w, "RzStatusPane_left"), "Invalid serial port selection!") << "until the first poll";
    // Opening a port resets the colour and the strike-out but leaves the old words standing; a
    // reading that arrives replaces them.
    EXPECT_EQ(TextColour(w, "RzStatusPane_left"), QColor(Qt::black));
    EXPECT_FALSE(w.findChild<QLabel*>("RzStatusPane_Middle")->font().strikeOut());
    pty.Send("$$F100R20\r$$F100R20\r");
    EXPECT_TRUE(WaitUntil([&] { return Text(w, "RzStatusPane_left") == "Vantor data ok"; }, 3000));
    w.close();
}

// The module read, then a port that does not open: while the box is up the
// last reading is gone, as when the module falls silent.
TEST_F(MainWindowTest, APortThatDoesNotOpenLeavesNoReadingShown) {
    ASSERT_TRUE(WriteCalibrationFile(Path("cal.fwd"), WorkedExampleConverted()));
    PtyPair pty;
    StoreFiles(pty.SlavePath(), Path("cal.fwd"), Path("cal.fwd"));
    MainWindow w(Store(), Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return w.Serial().PortOpen(); }, 3000));
    pty.Send("$$F100R20\r$$F100R20\r$$F100R20\r");
    // The reading must be on display first, or the empty fields checked later would prove nothing.
    // The 10.175 W of count 100 are shown with two decimals.
    ASSERT_TRUE(WaitUntil([&] { return Text(w, "RzLabel_Wfwd") == "10.18 W"; }, 3000));
    ASSERT_EQ(Text(w, "RzLabel_swr"), "2.59");

    QStringList shownWithTheBox;
    // This runs while the failure box is up, before it is answered. The display may clear a moment
    // later than the box appears, so the handler waits up to a second and then notes what is
    // shown, cleared or not.
    Recorder.AnswerWith([&](const MessageRequest&) {
        WaitUntil([&] { return Text(w, "RzLabel_Wfwd").isEmpty(); }, 1000);
        shownWithTheBox << Text(w, "RzLabel_Wfwd") << Text(w, "RzLabel_Wref") << Text(w, "RzLabel_swr")
                        << w.findChild<widgets::LedCounter*>("RzLEDDisplay_ADfwd")->Text()
                        << QString::number(w.findChild<widgets::BarMeter*>("RzMeter_Fwd")->Level());
        return MessageAnswer::Ok;
    });
    // The path lies in the test's own folder, where no such device exists, so the opening fails on
    // whatever machine runs this.
    ChoosePort(w, Path("no-such-tty"));
    ASSERT_TRUE(WaitUntil([&] { return !Messages.isEmpty(); }, 3000));
    // In order: forward power, reflected power, standing wave ratio, the forward count and the
    // level of the forward bar. The counter shows dashes when it has no value, whereas the bar
    // drops to 0.
    EXPECT_EQ(shownWithTheBox, QStringList({"", "", "", "----", "0"}));
    EXPECT_TRUE(w.NoValidData());
    EXPECT_EQ(w.FwdAdc(), 0);
    EXPECT_EQ(Text(w, "RzStatusPane_left"), "Invalid serial port selection!");
    EXPECT_EQ(TextColour(w, "RzStatusPane_left"), QColor(Qt::red));
    w.close();
}

// The box names the device a COM name leads to.
TEST_F(MainWindowTest, TheFailureBoxNamesTheDeviceOfAComName) {
    // COM names count from 1 and the ttyS devices from 0, so COM8 is /dev/ttyS7. The expected
    // error is that of a missing file, which a machine with that device would not give.
    if (QFileInfo::exists("/dev/ttyS7"))
        GTEST_SKIP() << "this machine has a /dev/ttyS7";
    StoreFiles("COM8", Path("none.fwd"), Path("none.ref"));
    MainWindow w(Store(), Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return !Messages.isEmpty(); }, 3000));
    EXPECT_EQ(Messages[0], "Failed to open serial port COM8\r\nThis port may not exist on you computer -  "
                           "If so please select another.\r\n    Press OK:\r\n/dev/ttyS7: " +
                               QString::fromLocal8Bit(strerror(ENOENT)));
}

TEST_F(MainWindowTest, RejectReopensTheSamePort) {
    PtyPair pty;
    StoreFiles(pty.SlavePath(), Path("none.fwd"), Path("none.ref"));
    MainWindow w(Store(), Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return w.Serial().PortOpen(); }, 3000));
    // The space before the second carriage return is what spoils the line. The changed interval
    // marks this session, so the check after reopening can tell a kept interval from a fresh
    // start.
    pty.Send("$$F1R1\r$$F1R1 \r$$F1R1\r"); // a bad line: the interval goes to 700 ms
    ASSERT_TRUE(WaitUntil([&] { return w.Serial().IntervalMs() == 700; }, 3000));
    QString selected;
    OnNextModal([&](QWidget* dialog) {
        selected = dialog->findChild<QComboBox*>("RzCB_comsel")->currentText();
        static_cast<QDialog*>(dialog)->reject();
    });
    bool reopened = false;
    // Connected after the first opening has finished, so the flag can only report the one that
    // follows the rejected dialog.
    QObject::connect(&w.Serial(), &link::SerialWorker::OpenFinished, [&](bool ok) { reopened = ok; });
    w.findChild<QAction*>("Menu_comsel")->trigger();
    // Safe to read here, since trigger() came back after the dialog had closed and the handler had
    // run.
    EXPECT_EQ(selected, pty.SlavePath()) << "the stored port is selected";
    ASSERT_TRUE(WaitUntil([&] { return reopened; }, 3000));
    EXPECT_TRUE(w.Serial().PortOpen());
    EXPECT_TRUE(w.Serial().Polling());
    EXPECT_EQ(w.Serial().IntervalMs(), 700) << "polling resumes with the interval it had";
    EXPECT_EQ(w.Settings().comport, pty.SlavePath());
    EXPECT_TRUE(Messages.isEmpty());
    w.close();
}

TEST_F(MainWindowTest, APortThatFailsWhilePollingShowsNoReadingUntilItReturns) {
    QTemporaryDir dir;
    const QString link = dir.filePath("tolvex");
    // The pair is reached through a path chosen by the test. A later pair may get another device
    // from the system, but it appears under the same stored name, like an adapter plugged in
    // again.
    auto module = std::make_unique<PtyPair>(link);
    StoreFiles(link, Path("none.fwd"), Path("none.ref"));
    MainWindow w(Store(), Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return w.Serial().PortOpen(); }, 3000));
    module->Send("$$F100R20\r$$F100R20\r$$F100R20\r");
    ASSERT_TRUE(WaitUntil([&] { return Text(w, "RzStatusPane_left") == "Vantor data ok"; }, 3000));
    ASSERT_FALSE(w.NoValidData());

    module->CloseMaster(); // the adapter is pulled
    ASSERT_TRUE(WaitUntil([&] { return !Messages.isEmpty(); }, 3000));
    EXPECT_TRUE(Messages[0].startsWith("The serial device is gone")) << Messages[0].toStdString();
    EXPECT_EQ(Text(w, "RzStatusPane_left"), "Serial port lost - waiting for it");
    EXPECT_TRUE(w.NoValidData());
    // The status text and NoValidData() change at once with the failure, while the meters are
    // redrawn a little later, hence this short wait.
    EXPECT_TRUE(WaitUntil([&] { return w.findChild<widgets::BarMeter*>("RzMeter_Fwd")->Level() == 0; }, 200))
        << "the display follows within its refresh time";

    module = std::make_unique<PtyPair>(link); // plugged in again
    // The stored port has not been chosen again and no dialog is answered here, so the window has
    // to find the returned device by itself.
    ASSERT_TRUE(WaitUntil([&] { return w.Serial().PortOpen(); }, 3000)) << "reopened without asking";
    module->Send("$$F100R20\r$$F100R20\r$$F100R20\r");
    EXPECT_TRUE(WaitUntil([&] { return Text(w, "RzStatusPane_left") == "Vantor data ok"; }, 3000));
    EXPECT_FALSE(w.NoValidData());
    EXPECT_EQ(TextColour(w, "RzStatusPane_left"), QColor(Qt::black));
    EXPECT_EQ(Messages.size(), 1) << "only the failure itself is a message";
    w.close();
}

// The upload's verdict names the port's failure; the main window, which
// shows a lost port's box otherwise, adds none on top of it.
TEST_F(MainWindowTest, APortLostDuringAnUploadIsOneBox) {
    QTemporaryDir dir;
    const QString link = dir.filePath("tolvex");
    auto module = std::make_unique<PtyPair>(link);
    ASSERT_TRUE(WriteCalibrationFile(Path("worked.ref"), WorkedExampleEntered()));
    StoreFiles(link, Path("none.fwd"), Path("none.ref"));
    MainWindow w(Store(), Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return w.Serial().PortOpen(); }, 3000));
    OnNextModal([&](QWidget* window) {
        auto* editor = qobject_cast<calibration::CalibrationEditor*>(window);
        // The file dialog's answer has to be in place before the click that opens it, as the click
        // does not return until that dialog is closed.
        AnswerNextFileDialog(Path("worked.ref"));
        editor->findChild<QPushButton*>("RzBitBtn_Open")->click();
        editor->Session().Timing.settleMs = 10;
        // The gap between bytes stretches the upload, so that the pull can fall in the middle of
        // it; the short settling time just saves waiting.
        editor->Session().Timing.byteGapMs = 20;
        QTimer pull; // the adapter is pulled while the bytes go
        // An interval of 0 fires whenever the event loop has nothing else to do, so the progress
        // is looked at again and again while the upload runs.
        pull.setInterval(0);
        QObject::connect(&pull, &QTimer::timeout, [&] {
            // Until the upload's own box is up, the modal window on top is the editor, which has
            // no such bar; the search then gives null and the tick does nothing.
            auto* bar = QApplication::activeModalWidget()->findChild<QProgressBar*>("UploadBar");
            // A value above 0 means that sending has begun, so the loss hits a running upload and
            // not its start.
            if (bar && bar->value() > 0) {
                module->CloseMaster();
                pull.stop();
            }
        });
        pull.start();
        editor->findChild<QPushButton*>("RzBitBtn_Vantor")->click();
        // The click returns when the upload is over. A timer still active at this point means that
        // the port was never pulled and the test has shown nothing.
        EXPECT_FALSE(pull.isActive()) << "the upload ended before the port was pulled: " << Messages.join(" | ").toStdString();
        editor->close();
    });
    w.findChild<QAction*>("Menu_ReflectedCalibration")->trigger();
    // The wait is for the status line and not for a message, because the upload's verdict is
    // already recorded and a second box from the window would come with the lost port.
    ASSERT_TRUE(WaitUntil([&] { return TextColour(w, "RzStatusPane_left") == QColor(Qt::red); }, 3000));
    EXPECT_EQ(Text(w, "RzStatusPane_left"), "Serial port lost - waiting for it");
    ASSERT_EQ(Messages.size(), 1) << Messages.join(" | ").toStdString();
    EXPECT_TRUE(Messages[0].startsWith("Sending to the Tolvex PIC16F876 failed: ")) << Messages[0].toStdString();

    module = std::make_unique<PtyPair>(link);
    EXPECT_TRUE(WaitUntil([&] { return w.Serial().PortOpen(); }, 3000)) << "reopened without asking";
    w.close();
}

TEST(PortDialog, SelectsTheStoredPortWithoutRegardToCase) {
    UiFixture ui;
    link::PortDialog dialog("com3");
    dialog.SelectCurrentPort();
    const QComboBox* choice = dialog.findChild<QComboBox*>("RzCB_comsel");
    // The stored name is in lower case, but the entry selected is the list's own spelling.
    EXPECT_EQ(choice->currentText(), "COM3");
    EXPECT_EQ(dialog.windowTitle(), " MERLOW  -  select COM port ");
    EXPECT_EQ(choice->itemText(0), "COM1");
    EXPECT_EQ(choice->itemText(7), "COM8");
    link::PortDialog other("COM9");
    other.SelectCurrentPort();
    // The eight fixed names end at COM8, so a stored COM9 has to be added to the list to be
    // selectable.
    EXPECT_EQ(other.findChild<QComboBox*>("RzCB_comsel")->currentText(), "COM9") << "the port in use stays listed";
    link::PortDialog unset("");
    unset.SelectCurrentPort();
    const QComboBox* none = unset.findChild<QComboBox*>("RzCB_comsel");
    // With no port stored nothing is preselected, so the dialog does not suggest COM1 by accident.
    EXPECT_EQ(none->currentIndex(), -1);
    EXPECT_TRUE(none->currentText().isEmpty());
}

// A device the system does not list is typed; its path is what is stored.
TEST_F(MainWindowTest, APathTypedInThePortDialogIsStoredAndOpened) {
    // Two pairs are needed so that the typed path differs from the one already open; otherwise
    // storing and opening it could not be told from doing nothing.
    PtyPair first, typed;
    StoreFiles(first.SlavePath(), Path("none.fwd"), Path("none.ref"));
    MainWindow w(Store(), Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return w.Serial().PortOpen(); }, 3000));
    OnNextModal([&](QWidget* dialog) {
        auto* choice = dialog->findChild<QComboBox*>("RzCB_comsel");
        EXPECT_TRUE(choice->isEditable());
        EXPECT_EQ(choice->currentText(), first.SlavePath());
        choice->setEditText(typed.SlavePath());
        dialog->findChild<QPushButton*>("RzBitBtn1")->click();
    });
    bool opened = false;
    // Connected once the first port is open, so a true value belongs to the typed one.
    QObject::connect(&w.Serial(), &link::SerialWorker::OpenFinished, [&](bool ok) { opened = ok; });
    w.findChild<QAction*>("Menu_comsel")->trigger();
    // Both the window's settings and the stored ones are checked, right after the dialog and
    // before the port has answered: the choice is saved without waiting for the opening.
    EXPECT_EQ(w.Settings().comport, typed.SlavePath());
    EXPECT_EQ(StoredSettings().comport, typed.SlavePath());
    ASSERT_TRUE(WaitUntil([&] { return opened; }, 3000));
    // Lines that come while the poller empties the input after opening are
    // lost: sent again until one is read.
    bool read = false;
    for (int attempt = 0; attempt < 3 && !read; ++attempt) {
        typed.Send("$$F100R20\r$$F100R20\r$$F100R20\r");
        read = WaitUntil([&] { return Text(w, "RzStatusPane_left") == "Vantor data ok"; }, 3000);
    }
    EXPECT_TRUE(read);
    EXPECT_EQ(Text(w, "RzStatusPane_Middle"), typed.SlavePath());
    EXPECT_TRUE(Messages.isEmpty());
    w.close();
}

TEST_F(MainWindowTest, LiveReadingsFromTheSimulator) {
    ASSERT_TRUE(WriteCalibrationFile(Path("cal.fwd"), WorkedExampleConverted()));
    // The simulator is a process of its own with its own device. Its fixed counts of 100 and 20
    // repeat the worked example, so the display settles on 10.18 W, 2.00 W and 2.59 and can be
    // compared exactly.
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    StoreFiles(sim.DevicePath(), Path("cal.fwd"), Path("cal.fwd"));
    MainWindow w(Store(), Boxes());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return Text(w, "RzLabel_Wfwd") == "10.18 W"; }, 5000))
        << Text(w, "RzStatusPane_left").toStdString();
    EXPECT_EQ(Text(w, "RzStatusPane_left"), "Vantor data ok");
    EXPECT_EQ(Text(w, "RzLabel_Wref"), "2.00 W");
    EXPECT_EQ(Text(w, "RzLabel_swr"), "2.59");
    EXPECT_EQ(w.findChild<widgets::BarMeter*>("RzMeter_Fwd")->Level(), 5);
    EXPECT_EQ(w.findChild<widgets::BarMeter*>("RzMeter_RefS")->Level(), 10);
    EXPECT_EQ(w.findChild<widgets::BarMeter*>("RzMeter_SWR")->Level(), 7);
    EXPECT_FALSE(w.NoValidData());

    // The silence lasts long enough for the window to report a timeout. The port stays open
    // meanwhile, so this is a silent module and not a lost device.
    sim.Command("pause 3000");
    EXPECT_TRUE(WaitUntil([&] { return Text(w, "RzStatusPane_left") == "Vantor data timeout - ? on receive ?"; },
                          3000));
    EXPECT_TRUE(WaitUntil([&] { return Text(w, "RzLabel_Wfwd").isEmpty(); }, 200))
        << "the display follows within its refresh time";
    // Checked without a wait of its own, so the bar has to be cleared by the time the power text
    // is.
    EXPECT_EQ(w.findChild<widgets::BarMeter*>("RzMeter_Fwd")->Level(), 0);
    EXPECT_TRUE(w.NoValidData());
    w.close();
    EXPECT_TRUE(QFile::exists(StorePath()));
}

TEST_F(MainWindowTest, TheCalibrationEditorOpensAndTheFilesAreReadAgain) {
    StoreFiles("COM1", Path("none.fwd"), Path("none.ref"));
    MainWindow w(Store(), Boxes());
    // Written after the window was built with names that do not exist, so the calibration seen at
    // the end can only come from reading the files again.
    ASSERT_TRUE(WriteCalibrationFile(Path("new.fwd"), WorkedExampleConverted()));
    QString heading;
    OnNextModal([&](QWidget* editor) {
        heading = editor->findChild<QLabel*>("RzLabel_Heading")->text();
        // As a save in the editor names it.
        qobject_cast<calibration::CalibrationEditor*>(editor)->Session().Settings.CalFile = Path("new.fwd");
        editor->close();
    });
    w.findChild<QAction*>("Menu_Forwardcalibration")->trigger();
    EXPECT_EQ(heading, "Forward power calibration");
    EXPECT_TRUE(Text(w, "RzLabel_FwdCalFile").endsWith("new.fwd"));
    EXPECT_EQ(Text(w, "RzLabel_F12"), "24.0") << "scale labels follow the new file";
    EXPECT_EQ(w.ForwardCalibration(), WorkedExampleConverted());
}
