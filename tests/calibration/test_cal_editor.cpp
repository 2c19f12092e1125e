// The calibration editor offscreen, with a stand-in for the main window.
#include "calibration/CalibrationEditor.h"
#include "calibration/UploadProgressWindow.h"
#include "help/HtmlHelp.h"
#include "link/ComPort.h"
#include "config/ProgramSettings.h"
#include "tests/calibration/CalibrationCases.h"
#include "tests/support/MemorySerialPort.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"

#include "widgets/LedCounter.h"

#include "help/HelpViewer.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace merlow;
using namespace merlow::config;
using namespace merlow::calibration;

// Input as the window system delivers it, so that a window blocked by a
// modal one does not get it (QtGui's own entry, the one QtTest uses).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {

// Qt's entry takes a QWindow, so the point is mapped from the target to its top-level window
// first. That window must have been shown already: windowHandle() is null before the native window
// exists.
void SystemClick(QWidget* target, QPoint at) {
    // The clock runs on over calls, so that clicks in a row stay single ones. The first presses at
    // 1500 and releases at 1510, the second presses at 2010: 510 ms from press to press, more than
    // Qt's usual 400 ms for a double-click.
    static int timestamp = 1000;
    QWidget* window = target->window();
    const QPoint local = target->mapTo(window, at);
    const QPoint global = window->mapToGlobal(local);
    qt_handleMouseEvent(window->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, timestamp += 500);
    qt_handleMouseEvent(window->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, timestamp += 10);
    // Lets whatever the click has queued, such as layouts and repaints, run before the caller
    // looks at the result.
    QApplication::processEvents();
}

// Leaves a click waiting in the event queue and returns before anything has reacted to it. The
// events are addressed to the button itself and so pass by the window system's check for a modal
// window: a blocked window's button still gets them. Qt deletes posted events after delivery,
// hence the bare `new`.
void PostClick(QWidget* button) {
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// Goes straight to the target, whether it has the focus or not, and returns once the press and the
// release have been handled.
void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Both period and comma have a key, since the decimal separator depends on the locale. Other
// characters come out as Key_unknown but still travel as the event's text: the x of "1x2.35" does
// reach the box, which has to refuse it itself.
int KeyOf(QChar c) {
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    return c == '.' ? Qt::Key_Period : c == ',' ? Qt::Key_Comma : c == '-' ? Qt::Key_Minus : Qt::Key_unknown;
}

void Type(QWidget* target, const QString& text) {
    for (QChar c : text)
        Key(target, KeyOf(c), QString(c));
}

struct FakeHost : CalibrationHost {
    int32_t Fwd = 0, Ref = 0;
    bool Invalid = false;
    MemorySerialPort memory;
    link::ComPort module; // the simulator's line, for tests that open it
    link::ISerialPort* Port = &memory;
    // Declared after both ports and so destroyed before them, as it works on one of them.
    std::unique_ptr<link::SerialWorker> worker; // over Port, made when first asked for
    help::HtmlHelp help{nullptr};
    int32_t LiveAdc(CalDirection direction) const override {
        return direction == CalDirection::Forward ? Fwd : Ref;
    }
    bool NoValidReading() const override { return Invalid; }
    // The worker is made once, over whatever Port names at the first call. A test that wants
    // another line must set Port before that; a later change has no effect.
    link::SerialWorker& Serial() override {
        if (!worker)
            worker = std::make_unique<link::SerialWorker>(*Port, link::PollerTiming());
        return *worker;
    }
    help::HtmlHelp& Help() override { return help; }
};

// The editor driven through its widgets as a user would, its boxes recorded.
struct EditorTest : testing::Test, UiFixture, calibration_cases::CalDriver {
    // Declared before the editor, so that the editor is gone before the host it was built on.
    FakeHost host;
    std::unique_ptr<CalibrationEditor> editor;
    // What the two file questions are answered with. The editor's services read them when a
    // question is asked, so each is set before the click that leads to it.
    QString saveAnswer, openAnswer;
    QDir folder{Dir.path()};

    // Builds the editor for one direction; the overload taking a path is the user's "Open from
    // file". The session starts from the settings that ExpectOutcome compares with later, and no
    // file dialog comes up, as the answers come from the two strings above. A second call replaces
    // the editor, which drops the one before.
    void Open(CalDirection direction) {
        editor = std::make_unique<CalibrationEditor>(
            host, direction, calibration_cases::StartSettings(folder), Boxes(), nullptr,
            CalEditorServices{[this](const QString&, const QString&) { return saveAnswer; },
                              [this](const QString&, const QString&) { return openAnswer; }});
        editor->Prepare();
        editor->show();
        // The live count follows the main window's at once, not five times a second.
        editor->findChild<QTimer*>("LiveCountTimer")->setInterval(1);
    }
    QTableView* Grid() const { return editor->findChild<QTableView*>("dxDBGridCal"); }
    QPushButton* Button(const char* name) const { return editor->findChild<QPushButton*>(name); }
    QDoubleSpinBox* Box(const char* name) const { return editor->findChild<QDoubleSpinBox*>(name); }
    // The two buttons are told apart by their captions, so a changed caption shows up here as a
    // failure.
    QRadioButton* Radio(CalView view) const {
        const QString text = view == ViewNormalised ? "Data normalised" : "Data as entered";
        for (QRadioButton* radio : editor->findChildren<QRadioButton*>())
            if (radio->text() == text)
                return radio;
        ADD_FAILURE() << "no radio button " << text.toStdString();
        return nullptr;
    }
    // The grid's cell of row `id`, in whatever order it shows the rows.
    QModelIndex Cell(int id, int column) const {
        // The view's own model is searched, not the grid model beneath it, because visualRect()
        // and setCurrentIndex() take only indexes of the view's model.
        QAbstractItemModel* model = Grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, CalibrationGridModel::ColId).data(Qt::EditRole).toInt() == id)
                return model->index(r, column);
        // An id that is not in the grid gives an invalid index, whose data is empty and reads as 0
        // in Row().
        return {};
    }
    // Mouse events of an item view belong to its viewport, and the point is in viewport
    // coordinates. A double-click is sent in full as Qt delivers it: press, release, double-click,
    // release, so the cell sees a single click first.
    void ClickCell(const QModelIndex& cell, bool twice = false) {
        QWidget* viewport = Grid()->viewport();
        const QPoint at = Grid()->visualRect(cell).center();
        const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (twice) {
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
        }
    }
    // The next reading of the main window's count has been shown.
    void WaitForLiveCount() {
        int ticks = 0;
        // Qt calls slots in the order of their connection, so this count goes up after the slots
        // the timer already had, and by then they have handled the tick.
        const QMetaObject::Connection seen =
            QObject::connect(editor->findChild<QTimer*>("LiveCountTimer"), &QTimer::timeout, [&] { ++ticks; });
        EXPECT_TRUE(WaitUntil([&] { return ticks > 0; }, 5000)) << "no live count shown";
        // The lambda refers to the local `ticks`, so the connection must end before the function
        // returns; the timer goes on running.
        QObject::disconnect(seen);
    }

    // Both counts are set, so the same steps work for a forward and a reflected editor. The wait
    // lies between setting the count and the double-click, so that the editor has had a tick to
    // take up the new count.
    void Capture(int id, int32_t count) override {
        host.Fwd = host.Ref = count;
        WaitForLiveCount();
        ClickCell(Cell(id, CalibrationGridModel::ColADC), true);
    }
    // Types the number in the locale's form, without trailing zeros: 25.678 goes in as "2" to the
    // grid, then "5.678" to the cell's editor, then Return. The first character has to go to the
    // grid, as there is no editor to type into until then.
    void TypeWatts(int id, double watts) override {
        ClickCell(Cell(id, CalibrationGridModel::ColWatts));
        const QString text = QLocale().toString(watts, 'g', 12);
        Key(Grid(), KeyOf(text[0]), text.left(1)); // opens the cell's editor with what was typed
        QLineEdit* edit = nullptr;
        // Only a visible line edit counts: Qt deletes a closed cell editor later, so the one of an
        // earlier cell may still be among the children.
        for (QLineEdit* e : Grid()->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                edit = e;
        ASSERT_NE(edit, nullptr) << "no editor in the grid";
        Type(edit, text.mid(1));
        Key(edit, Qt::Key_Return);
        // Qt's item delegates commit on Return through a queued call, so the watts reach the model
        // only when the event loop has run.
        QApplication::processEvents();
    }
    void TypeComment(const QString& text) override {
        editor->findChild<QPlainTextEdit*>("RzMemo_Comment")->setPlainText(text);
    }
    void SetWattsLed(double value) override { Box("RzSpinEdit_WattsLed")->setValue(value); }
    void Show(CalView view) override { Radio(view)->click(); }
    // click() does nothing on a disabled button, so a step cannot run a command that the editor
    // has switched off.
    void Normalise() override { Button("RzBitBtn_Cal")->click(); }
    void NewCalibration() override { Button("RzBitBtn_New")->click(); }
    // The answer comes first: click() runs the whole command, its file question included, before
    // it returns.
    void SaveAs(const QString& path) override {
        saveAnswer = path;
        Button("RzBitBtn_Save")->click();
    }
    void Open(const QString& path) override {
        openAnswer = path;
        Button("RzBitBtn_Open")->click();
    }
    const std::vector<MessageRequest>& BoxesShown() const override { return Recorder.Requests; }
    CalView View() const override { return Radio(ViewNormalised)->isChecked() ? ViewNormalised : ViewEntered; }
    // No control says outright whether capturing is possible. The normalise button stands for it,
    // being disabled while the table is shown.
    bool CaptureEnabled() const override { return Button("RzBitBtn_Cal")->isEnabled(); }
    // Reads the edit role, which holds the numbers; the display role may hold words, such as "no
    // data" for watts not entered.
    CalGridRow Row(int id) const override {
        return {id, Cell(id, CalibrationGridModel::ColADC).data(Qt::EditRole).toInt(),
                Cell(id, CalibrationGridModel::ColWatts).data(Qt::EditRole).toDouble()};
    }
    // The order is that of CalEditFields. The comment comes with plain "\n" breaks, as the control
    // has them, while the record holds CR LF.
    CalEditFields Fields() const override {
        return {Box("RzSpinEdit_WattsLed")->value(), Box("RzSpinEdit_WattsdB")->value(),
                Box("RzSpinEdit_MismatchWatts")->value(),
                editor->findChild<QPlainTextEdit*>("RzMemo_Comment")->toPlainText()};
    }
    const CalibrationSession& Session() const override { return editor->Session(); }
    // Compares only the end of the caption, with the bare file name: "a.fwd" asks for a caption
    // ending in "a.fwd ]".
    void ExpectFileNameShown(const QString& name) const override {
        EXPECT_TRUE(editor->windowTitle().endsWith(name + " ]")) << editor->windowTitle().toStdString();
    }

    void EnterWorkedExample() { calibration_cases::Perform(*this, calibration_cases::Do::WorkedExample(), folder); }
    // The reflected editor with the worked example, its uploads going to the
    // simulator at a quick pace.
    void OpenWorkedExampleOnModule(SimProcess& sim) {
        // The device is named and opened, and Port switched to it, before there is an editor that
        // could ask for Serial(); otherwise the worker would be made over the memory port. The
        // timing comes last, because it lives in the editor's session.
        host.module.SetDeviceName(sim.DevicePath());
        host.module.Open();
        host.Port = &host.module;
        Open(CalDirection::Reflected);
        EnterWorkedExample();
        editor->Session().Timing.settleMs = 10;
        editor->Session().Timing.byteGapMs = 1;
    }
    // A file that cannot be opened gives no bytes, so a file never written and an empty one look
    // the same to the tests.
    QByteArray FileBytes(const QString& path) { return calibration_cases::FileBytes(path); }
};

struct EditorCases : EditorTest, testing::WithParamInterface<calibration_cases::CalCase> {};

} // namespace

// The table of the editor's flows, which the session's tests run too.
TEST_P(EditorCases, Flow) {
    Open(CalDirection::Forward);
    // A failed ASSERT within Perform ends only Perform; the outcome is still compared afterwards.
    calibration_cases::Perform(*this, GetParam().steps, folder);
    calibration_cases::ExpectOutcome(*this, GetParam().expect, folder);
    EXPECT_FALSE(QFile::exists(StorePath())) << "the editor hands its settings back, it never stores them";
}
// The cases' names become test names, so each must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Editor, EditorCases, testing::ValuesIn(calibration_cases::Cases()),
                         calibration_cases::CaseName);

TEST_F(EditorTest, ANewEditor) {
    Open(CalDirection::Forward);
    EXPECT_EQ(editor->windowTitle(), "MERLOW - calibration  [ untitled ]");
    EXPECT_EQ(editor->findChild<QLabel*>("RzLabel_Heading")->text(), "Forward power calibration");
    EXPECT_FALSE(Box("RzSpinEdit_MismatchWatts")->isVisible());
    // Row 2 has no watts yet and says so on grey. Row 1 is the zero point, where 0 is a real
    // figure and is shown as one.
    const QModelIndex noWatts = Cell(2, CalibrationGridModel::ColWatts);
    EXPECT_EQ(noWatts.data(Qt::DisplayRole).toString(), "no data");
    EXPECT_EQ(noWatts.data(Qt::BackgroundRole).value<QColor>(), QColor(192, 192, 192));
    EXPECT_EQ(Cell(1, CalibrationGridModel::ColWatts).data(Qt::DisplayRole).toString(), "0");

    Open(CalDirection::Reflected);
    EXPECT_EQ(editor->findChild<QLabel*>("RzLabel_Heading")->text(), "Relfected power calibration");
    EXPECT_TRUE(Box("RzSpinEdit_MismatchWatts")->isVisible());
}

// A command that cannot be used looks so: grey, not the commands' blue.
TEST_F(EditorTest, ACommandThatCannotBeUsedLooksSo) {
    Open(CalDirection::Forward);
    // Without enough points the normalisation would fail and the view stay on the entered data,
    // leaving the button enabled.
    EnterWorkedExample();
    // Draws the widget into an image and counts the clearly blue pixels. Grey such as (192, 192,
    // 192) fails the limits on red and green, so a greyed caption counts 0.
    auto bluePixels = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                blue += c.blue() > 160 && c.red() < 100 && c.green() < 100;
            }
        return blue;
    };
    QPushButton* normalise = Button("RzBitBtn_Cal");
    EXPECT_GT(bluePixels(normalise), 0) << "usable";
    Show(ViewNormalised);
    ASSERT_FALSE(normalise->isEnabled());
    EXPECT_EQ(bluePixels(normalise), 0) << "not usable while \"Data normalised\" shows";
    EXPECT_GT(bluePixels(Button("RzBitBtn_Save")), 0) << "the others stay usable";
}

TEST_F(EditorTest, ACaptureWithoutAValidReadingTakesTheLastCount) {
    Open(CalDirection::Forward);
    // Set before the capture, so that the tick Capture() waits for already finds the reading
    // invalid. The count is still set to 345, and that is what the row takes.
    host.Invalid = true;
    Capture(5, 345);
    EXPECT_EQ(editor->findChild<widgets::LedCounter*>("RzLEDDisplay")->Text(), "----");
    EXPECT_EQ(Row(5).ADC, 345) << "the last count the main window holds";
}

// The exchange runs on the port's thread: while it does, the program
// handles its events and the progress window counts the bytes up.
TEST_F(EditorTest, SendToTheModuleSimulatorWithTheWindowResponsive) {
    SimProcess sim({"--upload-file", Dir.filePath("received")});
    OpenWorkedExampleOnModule(sim);
    // Slower than the helper's 1 ms: 500 bytes at 2 ms take about a second, time enough to see the
    // bar at well over 20 values.
    editor->Session().Timing.byteGapMs = 2;
    QList<int> shown; // the progress bar's values, as they changed
    int ticks = 0;
    bool cancelWhileSending = true;
    QString note;
    QTimer tick;
    // An interval of 0 fires whenever the event loop has nothing else to do, so the ticks stop if
    // the loop is held up.
    tick.setInterval(0);
    // click() below returns only when the upload is over, so the progress window can be watched
    // only from a timer running in the event loop meanwhile. Ticks with no progress window in
    // front are counted but look at nothing.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        auto* window = qobject_cast<UploadProgressWindow*>(QApplication::activeModalWidget());
        if (!window)
            return;
        const int value = window->findChild<QProgressBar*>("UploadBar")->value();
        if (shown.isEmpty() || shown.last() != value)
            shown << value;
        // Only the time between the first and the last byte counts: at 0 Cancel is still allowed.
        // The flag falls at the first look that finds Cancel disabled and then stays down; if no
        // look fell in that time it would stay up and the test fail.
        if (value > 0 && value < 500)
            cancelWhileSending = cancelWhileSending && window->findChild<QPushButton*>("UploadCancel")->isEnabled();
        note = window->findChild<QLabel*>("UploadNoStop")->text();
    });
    tick.start();
    editor->findChild<QPushButton*>("RzBitBtn_Vantor")->click();
    tick.stop();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Checksum returned from Tolvex PIC16F876 is OK   = ")) << Messages[0].toStdString();
    EXPECT_GT(shown.size(), 20) << "the window repainted its count as the bytes went";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.value(shown.size() - 1), 500) << "bytes sent of the message's 500";
    EXPECT_GT(ticks, shown.size()) << "the event loop ran between the bytes";
    EXPECT_FALSE(cancelWhileSending) << "no Cancel once the first byte is sent";
    EXPECT_EQ(note, UploadProgressWindow::kNoStopText);
    // The test never asked for the table: sending normalises the entered data first and leaves the
    // view on the result.
    EXPECT_TRUE(editor->Session().NormalisedShown);
    EXPECT_EQ(host.module.ReadTimeout(), 200);
    EXPECT_EQ(FileBytes(Dir.filePath("received")).size(), 500);
    EXPECT_TRUE(editor->findChild<QPushButton*>("RzBitBtn_Vantor")->isEnabled());
    // Noted in the history, as the module returned it.
    const std::vector<UploadEntry> history = UploadHistory(UploadHistory::UserFile()).Read();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history[0].Succeeded()) << history[0].result.toStdString();
    EXPECT_EQ(history[0].direction, CalDirection::Reflected);
    EXPECT_EQ(history[0].checksumReturned, QString::number(history[0].checksumSent));
}

// Before the first byte the upload may still be called off: nothing goes
// out and there is no verdict.
TEST_F(EditorTest, CancelDuringTheSettlePauseSendsNothing) {
    SimProcess sim({"--upload-file", Dir.filePath("received")});
    OpenWorkedExampleOnModule(sim);
    // A pause left to run would take 60 s, so coming back in under 30 s shows that Cancel ended
    // it.
    editor->Session().Timing.settleMs = 60000;
    // Arranged before the click, which does not return while the progress window is open.
    OnNextModal([](QWidget* window) { window->findChild<QPushButton*>("UploadCancel")->click(); });
    QElapsedTimer clock;
    clock.start();
    editor->findChild<QPushButton*>("RzBitBtn_Vantor")->click();
    EXPECT_LT(clock.elapsed(), 30000) << "the settle pause was cut short";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
    EXPECT_TRUE(FileBytes(Dir.filePath("received")).isEmpty());
    EXPECT_TRUE(editor->findChild<QPushButton*>("RzBitBtn_Vantor")->isEnabled());
    EXPECT_TRUE(UploadHistory(UploadHistory::UserFile()).Read().empty()) << "nothing went up: nothing to note";
}

// Sending starts with the normalisation, and when that fails the command ends with its box and the
// view stays where it was. The host keeps its memory port here, so any byte sent would be found in
// Written.
TEST_F(EditorTest, SendWithAFailingNormalisationSendsNothing) {
    Open(CalDirection::Forward);
    Capture(2, 100);
    Button("RzBitBtn_Vantor")->click();
    EXPECT_EQ(Messages.value(0), "You have only 2 calibration points\n\r  - Press Abort :");
    EXPECT_EQ(View(), ViewEntered);
    EXPECT_TRUE(host.memory.Written.isEmpty());
}

TEST_F(EditorTest, TwoQueuedClicksOnSendUploadOnce) {
    SimProcess sim({"--upload-file", Dir.filePath("received")});
    OpenWorkedExampleOnModule(sim);
    auto* send = editor->findChild<QPushButton*>("RzBitBtn_Vantor");
    PostClick(send);
    PostClick(send); // already waiting when the first one runs
    // Waits for the button as well as the message, since the command is over only when both are
    // there. The events handled after that give the second click a last chance to act before the
    // messages are counted.
    ASSERT_TRUE(WaitUntil([&] { return !Messages.isEmpty() && send->isEnabled(); }, 20000));
    QApplication::processEvents();
    ASSERT_EQ(Messages.size(), 1) << Messages.join(" | ").toStdString();
    EXPECT_TRUE(Messages[0].contains("is OK")) << Messages[0].toStdString();
    EXPECT_EQ(FileBytes(Dir.filePath("received")).size(), 500) << "one message's bytes";
    for (const char* name : {"RzBitBtn_New", "RzBitBtn_Open", "RzBitBtn_Save", "RzBitBtn_Exit"})
        EXPECT_TRUE(editor->findChild<QPushButton*>(name)->isEnabled()) << name;
}

TEST_F(EditorTest, EnterInAnyControlKeepsTheCapturesAndEscKeepsTheWindow) {
    Open(CalDirection::Forward);
    EnterWorkedExample();
    QTableView* grid = Grid();
    const auto radios = editor->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    struct Case {
        const char* what;
        QWidget* target;
        int column; // the grid's current cell, or -1
    };
    const Case cases[] = {
        {"Watts per LED", editor->findChild<QDoubleSpinBox*>("RzSpinEdit_WattsLed"), -1},
        {"Watts per dB", editor->findChild<QDoubleSpinBox*>("RzSpinEdit_WattsdB"), -1},
        {"radio button", radios[0], -1},
        {"grid, ADC cell", grid, 1},
        {"grid, Id cell", grid, 0},
        {"grid, Power cell", grid, 2},
    };
    for (const Case& c : cases) {
        // The view's sixth row is made current, the row with 500 and 100 that the checks below
        // read back by its id.
        if (c.column >= 0)
            grid->setCurrentIndex(grid->model()->index(5, c.column));
        c.target->setFocus();
        Key(c.target, Qt::Key_Return);
        Key(c.target, Qt::Key_Enter);
        QApplication::processEvents();
        EXPECT_EQ(Row(6).ADC, 500) << c.what;
        EXPECT_EQ(Row(6).Watts, 100) << c.what;
    }
    // Esc goes to the grid and to the editor itself, since a QDialog closes on Esc unless it is
    // told otherwise.
    Key(grid, Qt::Key_Escape);
    Key(editor.get(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(editor->isVisible()) << "Esc does not close the editor";
    // In a dialog, Enter pressed in another control clicks the default button, and push buttons
    // there are candidates unless autoDefault is turned off. With either property set, Enter in a
    // number box could run a command such as "New cal." and lose the captures.
    for (QPushButton* b : editor->findChildren<QPushButton*>())
        EXPECT_FALSE(b->autoDefault() || b->isDefault()) << b->text().toStdString();
}

TEST_F(EditorTest, AMessageTooLongForTheModuleIsNotSent) {
    Open(CalDirection::Reflected);
    EnterWorkedExample();
    editor->Session().Timing.settleMs = 0;
    editor->Session().Timing.byteGapMs = 0;
    // The table is shown first and changed afterwards: sending then takes the record as it stands,
    // and the 820 bytes in the message are counted from the changed points.
    Show(ViewNormalised);
    ASSERT_TRUE(editor->Session().NormalisedShown);
    // Only extreme tables get there: every entry then takes 19 bytes.
    for (CalPoint& p : editor->Session().NormalisedRecord.Points)
        p.Watts = std::numeric_limits<int32_t>::min();
    Button("RzBitBtn_Vantor")->click();
    EXPECT_TRUE(host.memory.Written.isEmpty()) << host.memory.Written.size() << " bytes sent";
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("820 bytes")) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains("700")) << Messages[0].toStdString();
    EXPECT_TRUE(editor->findChild<QPushButton*>("RzBitBtn_Vantor")->isEnabled());
}

// While typing, a box takes a number outside its range or none at all; only leaving it brings the
// text into range. Empty and "-" become 0, and 55 becomes the upper limit of 40.
TEST_F(EditorTest, NumberBoxesReadAndClampWhenLeft) {
    Open(CalDirection::Reflected);
    struct Case {
        const char* box;
        const char* typed;
        const char* shownWhileTyping;
        const char* shownAfter;
    };
    // 0.29 is there because 0.29 * 100 comes to just under 29 in a double: simply cutting off
    // after two decimals would show 0.28.
    const Case cases[] = {
        {"RzSpinEdit_WattsLed", "55", "55", "40.0"},
        {"RzSpinEdit_WattsLed", "", "", "0.0"},
        {"RzSpinEdit_WattsLed", "-3", "-3", "0.0"},
        {"RzSpinEdit_WattsLed", "-", "-", "0.0"},
        {"RzSpinEdit_WattsLed", "1x2.35", "12.35", "12.3"},
        {"RzSpinEdit_WattsdB", "9", "9", "8.00"},
        {"RzSpinEdit_WattsdB", "0.29", "0.29", "0.29"},
        {"RzSpinEdit_MismatchWatts", "1234", "1234", "500.0"},
    };
    for (const Case& c : cases) {
        auto* box = editor->findChild<QDoubleSpinBox*>(c.box);
        auto* edit = box->findChild<QLineEdit*>();
        // Emptied first, so that the typed text replaces the old value instead of joining it.
        edit->selectAll();
        Key(box, Qt::Key_Delete);
        Type(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), c.shownWhileTyping) << c.box << " " << c.typed;
        // Sent by hand, so the test does not depend on the box really having the focus.
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &leave);
        EXPECT_EQ(edit->text(), c.shownAfter) << c.box << " " << c.typed;
        // The value must be the one shown, not the one typed: after "1x2.35" it is 12.3, not
        // 12.35.
        EXPECT_EQ(box->value(), QLocale().toDouble(QString::fromLatin1(c.shownAfter))) << c.box;
    }
}

TEST_F(EditorTest, TheCommentRefusesWhatDoesNotFit) {
    Open(CalDirection::Forward);
    auto* memo = editor->findChild<QPlainTextEdit*>("RzMemo_Comment");
    // The control itself counts 5 + 245 + 1 + 3 = 254 characters, one below the limit. A limit on
    // that length would let the "1" in, so the check must count the break as two.
    const QString text = "START" + QString(245, 'x') + "\nEND"; // 255 as stored: the break is CR LF
    memo->setPlainText(text);
    QTextCursor at = memo->textCursor();
    at.setPosition(5);
    memo->setTextCursor(at);
    Type(memo, "123");
    EXPECT_EQ(memo->toPlainText().toStdString(), text.toStdString()) << "nothing fits";

    memo->setPlainText("START middle END");
    at.setPosition(5);
    memo->setTextCursor(at);
    // The text has 16 characters, so 255 - 16 = 239 of the 300 fit. The pasted text is cut, not
    // what follows it, and the cursor ends behind the last y that went in, at 5 + 239 = 244.
    memo->insertPlainText(QString(300, 'y'));
    const QString limited = memo->toPlainText();
    EXPECT_TRUE(limited.startsWith("STARTyyy"));
    EXPECT_TRUE(limited.endsWith("y middle END")) << "the end of the text stays";
    EXPECT_EQ(limited.size(), 255);
    EXPECT_EQ(memo->textCursor().position(), 5 + 255 - 16);
    // Moves the comment into the record, where it must fit whole; without line breaks it reads
    // back exactly as shown.
    editor->Session().GridToRecord();
    EXPECT_EQ(CommentText(editor->Session().EnteredRecord), limited);
}

TEST_F(EditorTest, BothFileDialogsAddTheDefaultExtension) {
    for (CalDirection direction : {CalDirection::Forward, CalDirection::Reflected}) {
        // Built without the services that Open() passes, so the buttons bring up real file
        // dialogs.
        editor = std::make_unique<CalibrationEditor>(host, direction, CalEditorSettings{}, Boxes());
        editor->Prepare();
        QStringList suffixes;
        // Notes the suffix and rejects the dialog, which lets the waiting click() return. It is
        // handed to OnNextModal anew for each click, as that covers one window only.
        auto capture = [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            suffixes << (dialog ? dialog->defaultSuffix() : QStringLiteral("no file dialog"));
            if (dialog)
                dialog->reject();
        };
        OnNextModal(capture);
        Button("RzBitBtn_Open")->click();
        OnNextModal(capture);
        Button("RzBitBtn_Save")->click();
        const QString suffix = direction == CalDirection::Forward ? "fwd" : "ref";
        EXPECT_EQ(suffixes, QStringList({suffix, suffix}));
    }
}

TEST_F(EditorTest, HelpIsUsableWhileTheEditorIsOpen) {
    help::HtmlHelp mainHelp(nullptr);
    Open(CalDirection::Forward);
    // Open() has shown the editor as an ordinary window. Qt applies a change of modality only when
    // a window is shown anew, so it is hidden before exec() makes it modal.
    editor->hide();
    bool scrolled = false, expanded = false, closed = false;
    // Runs inside exec(), while the editor is modal. The clicks in the viewer go through
    // SystemClick, because events sent directly to a widget would arrive even if the editor
    // blocked the viewer.
    OnNextModal([&](QWidget* modal) {
        Button("RzBitBtn_Help")->click();
        help::HelpViewer* viewer = host.help.Viewer();
        if (viewer) {
            // Small enough for the page to overflow; without that the scroll bar would have no
            // range and stay at 0.
            viewer->resize(320, 200);
            QApplication::processEvents();
            QScrollBar* bar = viewer->Browser()->verticalScrollBar();
            // Aims 4 pixels above the arrow button at the bottom, taken to be as high as the bar
            // is wide. A click there, in the groove, scrolls a page down.
            SystemClick(bar, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
            scrolled = bar->value() > 0;
            QWidget* expand = viewer->findChild<QToolBar*>()->widgetForAction(
                viewer->findChild<QAction*>("Expand"));
            SystemClick(expand, expand->rect().center());
            expanded = viewer->NavigationShown();
            viewer->close();
            closed = !viewer->isVisible();
        }
        // Outside the `if`, so that exec() returns even when no viewer came up and the checks
        // below can report it.
        modal->close();
    });
    editor->exec();
    ASSERT_NE(host.help.Viewer(), nullptr);
    EXPECT_TRUE(scrolled) << "the page scrolls under the mouse";
    EXPECT_TRUE(expanded) << "the buttons answer";
    EXPECT_TRUE(closed);
}
