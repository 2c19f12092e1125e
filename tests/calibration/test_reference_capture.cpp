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
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

using namespace merlow;
using namespace merlow::calibration;

namespace {

// Drives the calibration editor through its widgets while two simulator processes play the module
// and the reference meter. Both processes share one counts file, from which the meter simulator
// derives its power, so the two sides agree on the level. The fixture opens the serial link, then
// builds the editor with a short settle time; the tests toggle auto capture, wait for rows in the
// session's model and read the status label for errors. A recorder takes the message boxes and
// supplies their answers, so closing can be tested without a user.
struct ModuleHost : CalibrationHost {
    link::ComPort port;
    // Declared after the port it is built on: members are created in this order and destroyed in
    // reverse, so the worker goes before its port.
    link::SerialWorker worker{port, link::PollerTiming()};
    help::HtmlHelp help{nullptr};
    int32_t LiveAdc(CalDirection) const override { return 0; }
    bool NoValidReading() const override { return false; }
    link::SerialWorker& Serial() override { return worker; }
    help::HtmlHelp& Help() override { return help; }
};

// The module steps through seven levels from 100 to 900 (or back), each
// held 0.8 s.
struct ReferenceCaptureTest : testing::Test, UiFixture {
    // The initialiser of module reads counts, which is declared above it and so is already set.
    // Moving counts below module would hand the simulator a string that does not exist yet.
    explicit ReferenceCaptureTest(const QString& levels = "steps:100:900:7:0.8")
        : module{{"--quiet", "--fwd", levels, "--ref", "fixed:40", "--count-file", counts}} {}
    QTemporaryDir dir;
    QString counts = dir.filePath("counts");
    SimProcess module;
    RefMeterProcess meter{{"--count-file", counts}};
    ModuleHost host;
    std::unique_ptr<CalibrationEditor> editor;
    QString saveAnswer; // the save dialog's

    void SetUp() override {
        host.worker.OpenPort(module.DevicePath());
        ASSERT_TRUE(WaitUntil([&] { return host.worker.PortOpen(); }, 3000));
        CalEditorSettings settings{dir.filePath("x.fwd")};
        settings.Reference.Url = meter.Url();
        // Shorter than the 0.8 s hold of a level, so a point can settle before the power steps on.
        settings.Reference.SettleSeconds = 0.3;
        settings.Reference.OffsetDb = 0.5;
        settings.Reference.Average = 2;
        // The save service reads saveAnswer at the moment it is called, so a test can change the
        // answer after SetUp. An empty string plays a cancelled dialog.
        editor = std::make_unique<CalibrationEditor>(
            host, CalDirection::Forward, settings, Boxes(), nullptr,
            CalEditorServices{[this](const QString&, const QString&) { return saveAnswer; }, {}});
        editor->Prepare();
        editor->show();
    }
    template <typename T> T* Find(const char* name) { return editor->findChild<T*>(name); }
    QString Status() { return Find<QLabel>("RefMeter_Status")->text(); }
    // A row counts as filled when its ADC is not zero; row 1 is left out. With rows filled from
    // the top without gaps, n filled rows have the ids 2 to n + 1, hence the loops up to filled +
    // 1 in the tests.
    int FilledRows() {
        int filled = 0;
        for (int id = 2; id <= kCalPointCount; ++id)
            filled += editor->Session().Model().RowById(id).ADC != 0;
        return filled;
    }
    // Closing over captured rows asks; this answers.
    void AnswerTheCloseQuestionWith(MessageAnswer answer) {
        // The close question is recognised by its three buttons. Other boxes get Ok, so that they
        // are answered too.
        Recorder.AnswerWith([answer](const MessageRequest& box) {
            return box.buttons == MessageButtons::SaveDiscardCancel ? answer : MessageAnswer::Ok;
        });
    }
    // The recorder keeps earlier requests, so this is a running total for the test, not the number
    // asked by the last close.
    int CloseQuestions() const {
        return int(std::count_if(Recorder.Requests.begin(), Recorder.Requests.end(), [](const MessageRequest& box) {
            return box.buttons == MessageButtons::SaveDiscardCancel;
        }));
    }
};

// With falling counts, a point taken later belongs in front of the rows filled before it.
struct FallingPowerCaptureTest : ReferenceCaptureTest {
    FallingPowerCaptureTest() : ReferenceCaptureTest("steps:900:100:7:0.8") {}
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
    // This wait is expected to run out: 1200 ms outlasts the 800 ms hold, time enough for another
    // level to settle if capture were still on.
    EXPECT_FALSE(WaitUntil([&] { return FilledRows() != filled; }, 1200)) << "past a level's hold";
    for (int id = 2; id <= filled + 1; ++id) {
        const CalGridRow& row = editor->Session().Model().RowById(id);
        EXPECT_TRUE(QList<int>({100, 233, 367, 500, 633, 767, 900}).contains(row.ADC)) << row.ADC;
        // At count 500 the simulator gives 200 * 0.5^2 = 50 W; 0.5 dB is a factor of 1.122, so the
        // row must hold 56.10 W.
        EXPECT_EQ(row.Watts, HundredthsRounded(WithOffset(200 * std::pow(row.ADC / 1000.0, 2), 0.5)))
            << "in hundredths, rounded, with the offset";
    }
    const QModelIndex current = editor->findChild<QTableView*>()->currentIndex();
    EXPECT_EQ(current.siblingAtColumn(0).data().toInt(), filled + 1) << "the row just filled is shown";

    auto* offset = Find<QDoubleSpinBox>("RefMeter_OffsetDb");
    auto* average = Find<QSpinBox>("RefMeter_Average");
    EXPECT_EQ(offset->value(), 0.5);
    EXPECT_EQ(average->value(), 2);
    // Changed in the widgets alone. The checks after the close show that closing carries both
    // values into the session's settings.
    offset->setValue(-1.25);
    average->setValue(5);
    AnswerTheCloseQuestionWith(MessageAnswer::No); // Discard
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(CloseQuestions(), 1);
    const ReferenceSettings back = editor->Session().Settings.Reference;
    EXPECT_EQ(back.Url, meter.Url()) << "handed back to be stored";
    EXPECT_EQ(back.OffsetDb, -1.25);
    EXPECT_EQ(back.Average, 5);
}

TEST_F(FallingPowerCaptureTest, AutoCaptureKeepsTheRowsInTheOrderOfTheirCounts) {
    Find<QCheckBox>("RefMeter_AutoCapture")->click();
    ASSERT_TRUE(WaitUntil([&] { return FilledRows() >= 3; }, 8000));
    Find<QCheckBox>("RefMeter_AutoCapture")->click();
    const int filled = FilledRows();
    // Starts at 3 because each row is compared with the one before it, and row 2 is the first that
    // capture fills.
    for (int id = 3; id <= filled + 1; ++id)
        EXPECT_LT(editor->Session().Model().RowById(id - 1).ADC, editor->Session().Model().RowById(id).ADC) << id;
    // Rows are moved to keep the order, and this checks that count and watts move together. Count
    // 900, for instance, must still stand beside 181.77 W, which is 162 W and 0.5 dB.
    const CalGridRow highest = editor->Session().Model().RowById(filled + 1);
    EXPECT_EQ(highest.Watts, HundredthsRounded(WithOffset(200 * std::pow(highest.ADC / 1000.0, 2), 0.5)))
        << "each count keeps its own watts";
    AnswerTheCloseQuestionWith(MessageAnswer::No);
    editor->close();
}

// A meter that answers the same power at every count gives one point, then
// auto capture ends with the reason.
TEST_F(ReferenceCaptureTest, APowerThatDoesNotRiseWithTheCountIsNoPoint) {
    // The module's count goes on stepping while the power stays put, so the first settled point is
    // accepted and the next one is refused.
    meter.Apply("answer 12.34");
    Find<QCheckBox>("RefMeter_AutoCapture")->click();
    ASSERT_TRUE(WaitUntil([&] { return Status().contains("the power must rise with the count"); }, 8000))
        << Status().toStdString();
    // 12.34 W times 1.122 is 13.85 W, so the offset is applied before the point is judged. The
    // comparison stops before the count, which depends on where in the steps capture began.
    EXPECT_TRUE(Status().startsWith("Reference meter " + meter.Url() + ": the reference reads 13.85 W at count "))
        << "12.34 W and 0.5 dB";
    EXPECT_FALSE(Find<QCheckBox>("RefMeter_AutoCapture")->isChecked());
    EXPECT_EQ(FilledRows(), 1);
    AnswerTheCloseQuestionWith(MessageAnswer::No);
    editor->close();
}

// Only rows that auto capture filled and no file holds are asked about.
TEST_F(ReferenceCaptureTest, ClosingOverCapturedRowsAsksToSaveThem) {
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(CloseQuestions(), 0) << "nothing captured";
    // Closing has only hidden the window; the fixture still owns the editor and can show it again.
    editor->show();

    Find<QCheckBox>("RefMeter_AutoCapture")->click();
    ASSERT_TRUE(WaitUntil([&] { return FilledRows() >= 1; }, 5000));
    Find<QCheckBox>("RefMeter_AutoCapture")->click();

    AnswerTheCloseQuestionWith(MessageAnswer::Cancel);
    editor->close();
    EXPECT_TRUE(editor->isVisible()) << "Cancel";
    // Fatal on failure, because the next line takes the last request and needs the list not to be
    // empty.
    ASSERT_EQ(CloseQuestions(), 1);
    const MessageRequest& question = Recorder.Requests.back();
    EXPECT_EQ(question.text, "Rows filled by auto capture have not been saved.\nSave them before the editor closes?");
    EXPECT_EQ(question.icon, MessageIcon::Question);

    const QString file = dir.filePath("captured.fwd");
    saveAnswer.clear(); // the save dialog: cancelled first
    AnswerTheCloseQuestionWith(MessageAnswer::Yes); // Save
    editor->close();
    EXPECT_TRUE(editor->isVisible()) << "the save was called off";
    saveAnswer = file;
    // The answer is still Yes, but the save dialog now returns a file name, so the same close gets
    // through.
    editor->close();
    EXPECT_FALSE(editor->isVisible()) << "saved, then closed";
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(editor->Session().Settings.CalFile, file);

    // Cancel and the two saves have been asked about by now, so the last close is compared with
    // this total and not with zero.
    const int asked = CloseQuestions();
    editor->show();
    editor->close();
    EXPECT_EQ(CloseQuestions(), asked) << "nothing unsaved is left";
}

// Closing while the meter has not answered: the window goes at once, and
// the meter's thread ends by itself at its deadline.
TEST_F(ReferenceCaptureTest, ClosingNeverWaitsForASilentMeter) {
    // Non-blocking, so that reading with nothing there returns at once and the wait can go on
    // polling. The other side can be opened only after grantpt and unlockpt.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    auto heldOpen = [&] { // the master hangs up once no one holds the other side
        // A zero timeout makes this a mere look at the state. POLLHUP is reported without being
        // asked for in the events.
        pollfd p{master, POLLIN, 0};
        return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
    };
    QByteArray asked;
    auto readAsked = [&] {
        char chunk[64];
        // The question may arrive in pieces, so bytes are gathered over several calls until the
        // line end is there.
        if (const ssize_t n = ::read(master, chunk, sizeof chunk); n > 0)
            asked.append(chunk, n);
        return asked.contains('\n');
    };
    Find<QLineEdit>("RefMeter_Url")->setText("serial:" + QString::fromLocal8Bit(ptsname(master)));
    Find<QPushButton>("RefMeter_Test")->click();
    // Waiting for the whole question makes sure that the meter's thread has opened the line and is
    // due an answer before the window is closed.
    ASSERT_TRUE(WaitUntil(readAsked, 3000));
    EXPECT_TRUE(Status().startsWith("Asking serial:"));
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(heldOpen()) << "closed without waiting for the meter's thread";
    // Destroys the editor while the thread still holds the line. The thread has to outlive it, and
    // the hang-up seen below is the sign that it has let go.
    editor.reset();
    EXPECT_TRUE(WaitUntil([&] { return !heldOpen(); }, kReferenceAnswerMs + 2000)) << "which ends at its deadline";
    ::close(master);
}

TEST_F(ReferenceCaptureTest, AFailingMeterEndsAutoCaptureWithItsMessageAndFillsNothing) {
    meter.Apply("fault garbage");
    Find<QCheckBox>("RefMeter_AutoCapture")->click();
    const QString message = "Reference meter " + meter.Url() + ": the answer \"OVLD#!\" to \"MEAS:POW?\" is not a number";
    ASSERT_TRUE(WaitUntil([&] { return Status() == message; }, 3000)) << Status().toStdString();
    EXPECT_FALSE(Find<QCheckBox>("RefMeter_AutoCapture")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>("RefMeter_Url")->isEnabled());
    EXPECT_EQ(FilledRows(), 0);
    // On a 1366x768 screen, with room for a title bar and a desktop panel.
    const QLabel* status = Find<QLabel>("RefMeter_Status");
    // The label's corner is mapped into the editor's coordinates first, since its own position is
    // relative to its parent.
    EXPECT_TRUE(editor->rect().contains(QRect(status->mapTo(editor.get(), QPoint(0, 0)), status->size())))
        << "the message is within the window";
    EXPECT_LE(editor->frameGeometry().height(), 768 - 60);
    EXPECT_LE(editor->frameGeometry().width(), 1366);

    // Retried once the meter answers again.
    meter.Apply("fault none");
    // The failure has unchecked the box, so one click switches capture on again.
    Find<QCheckBox>("RefMeter_AutoCapture")->click();
    EXPECT_TRUE(WaitUntil([&] { return FilledRows() >= 1; }, 5000));
    AnswerTheCloseQuestionWith(MessageAnswer::No);
    editor->close();
}
