// The calibration editor offscreen, with a stand-in for the main window.
#include "calibration/CalibrationEditor.h"
#include "calibration/UploadProgressWindow.h"
#include "help/HtmlHelp.h"
#include "link/ComPort.h"
#include "config/ProgramSettings.h"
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

void SystemClick(QWidget* target, QPoint at) {
    static int timestamp = 1000;
    QWidget* window = target->window();
    const QPoint local = target->mapTo(window, at);
    const QPoint global = window->mapToGlobal(local);
    qt_handleMouseEvent(window->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, timestamp += 500);
    qt_handleMouseEvent(window->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, timestamp += 10);
    QApplication::processEvents();
}

void PostClick(QWidget* button) {
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void Type(QWidget* target, const QString& text) {
    for (QChar c : text)
        Key(target, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_unknown, QString(c));
}

struct FakeHost : CalibrationHost {
    int32_t Fwd = 0, Ref = 0;
    bool Invalid = false;
    MemorySerialPort memory;
    link::ComPort module; // the simulator's line, for tests that open it
    link::ISerialPort* Port = &memory;
    std::unique_ptr<link::SerialWorker> worker; // over Port, made when first asked for
    help::HtmlHelp help{nullptr};
    int32_t LiveAdc(CalDirection direction) const override {
        return direction == CalDirection::Forward ? Fwd : Ref;
    }
    bool NoValidReading() const override { return Invalid; }
    link::SerialWorker& Serial() override {
        if (!worker)
            worker = std::make_unique<link::SerialWorker>(*Port, link::PollerTiming(), '.');
        return *worker;
    }
    help::HtmlHelp& Help() override { return help; }
};

struct EditorTest : testing::Test, UiFixture {
    FakeHost host;
    std::unique_ptr<CalibrationEditor> editor;
    QString saveAnswer, openAnswer;
    QString calFile; // the file the settings name

    void Open(CalDirection direction) {
        editor = std::make_unique<CalibrationEditor>(host, direction, CalEditorSettings{calFile}, Boxes());
        editor->AskSaveFile = [this](const QString&, const QString&) { return saveAnswer; };
        editor->AskOpenFile = [this](const QString&, const QString&) { return openAnswer; };
        editor->Prepare();
        editor->show();
    }
    void Capture(int id, int32_t count) {
        host.Fwd = host.Ref = count;
        editor->ShowLiveCount();
        QTableView* grid = editor->Grid();
        grid->setCurrentIndex(grid->model()->index(id - 1, 1));
        editor->CaptureCurrentRow();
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
    // The reflected editor with the worked example, its uploads going to the
    // simulator at a quick pace.
    void OpenWorkedExampleOnModule(SimProcess& sim) {
        host.module.SetDeviceName(sim.DevicePath());
        host.module.Open();
        host.Port = &host.module;
        Open(CalDirection::Reflected);
        EnterWorkedExample();
        editor->Session().Timing.settleMs = 10;
        editor->Session().Timing.byteGapMs = 1;
    }
    QByteArray FileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(EditorTest, ANewEditor) {
    Open(CalDirection::Forward);
    EXPECT_EQ(editor->windowTitle(), "MERLOW - calibration  [ untitled ]");
    EXPECT_EQ(editor->findChild<QLabel*>("RzLabel_Heading")->text(), "Forward power calibration");
    EXPECT_FALSE(editor->findChild<QDoubleSpinBox*>("RzSpinEdit_MismatchWatts")->isVisible());
    EXPECT_EQ(editor->Model()->data(editor->Model()->index(1, 2), Qt::DisplayRole).toString(), "no data");
    EXPECT_EQ(editor->Model()->data(editor->Model()->index(1, 2), Qt::BackgroundRole).value<QColor>(),
              QColor(192, 192, 192));
    EXPECT_EQ(editor->Model()->data(editor->Model()->index(0, 2), Qt::DisplayRole).toString(), "0");
    EXPECT_EQ(editor->Session().EnteredRecord.WattsLed, 20);
    EXPECT_EQ(editor->Session().EnteredRecord.WattsdB, 40);
    EXPECT_EQ(editor->Session().EnteredRecord.MismatchWatts, 40);

    Open(CalDirection::Reflected);
    EXPECT_EQ(editor->findChild<QLabel*>("RzLabel_Heading")->text(), "Relfected power calibration");
    EXPECT_TRUE(editor->findChild<QDoubleSpinBox*>("RzSpinEdit_MismatchWatts")->isVisible());
}

TEST_F(EditorTest, CapturingCounts) {
    Open(CalDirection::Forward);
    Capture(1, 512);
    EXPECT_EQ(editor->Model()->RowById(1).ADC, 0) << "row 1 is the zero point";
    host.Invalid = true;
    Capture(5, 345);
    EXPECT_EQ(editor->findChild<widgets::LedCounter*>("RzLEDDisplay")->Text(), "----");
    EXPECT_EQ(editor->Model()->RowById(5).ADC, 345) << "the last count the main window holds";
}

TEST_F(EditorTest, TypedWattsSurviveTheNormalisedView) {
    Open(CalDirection::Forward);
    EnterWorkedExample();
    TypeWatts(3, 25.678);
    editor->SetSelection(1);
    ASSERT_TRUE(editor->Session().NormalisedShown);
    EXPECT_EQ(editor->Model()->RowById(2).ADC, 32);
    EXPECT_EQ(editor->Model()->RowById(2).Watts, 3.2);
    editor->SetSelection(0);
    EXPECT_FALSE(editor->Session().NormalisedShown);
    EXPECT_DOUBLE_EQ(editor->Model()->RowById(3).Watts, 25.67) << "kept to the hundredth";
    EXPECT_EQ(editor->Model()->RowById(6).ADC, 500);
}

TEST_F(EditorTest, FailedNormalisationReturnsToTheEnteredData) {
    Open(CalDirection::Forward);
    Capture(2, 100);
    TypeWatts(2, 10);
    editor->SetSelection(1);
    EXPECT_EQ(Messages.value(0), "You have only 2 calibration points\n\r  - Press Abort :");
    EXPECT_EQ(editor->Selection(), 0);
    EXPECT_FALSE(editor->Session().NormalisedShown);
    EXPECT_EQ(editor->Model()->RowById(2).ADC, 100);
}

TEST_F(EditorTest, ChangesWhileNormalisedAreNotSaved) {
    Open(CalDirection::Forward);
    EnterWorkedExample();
    editor->ShowNormalised();
    ASSERT_TRUE(editor->Session().NormalisedShown);
    editor->findChild<QDoubleSpinBox*>("RzSpinEdit_WattsLed")->setValue(5.0);
    saveAnswer = Dir.filePath("a.fwd");
    editor->SaveFile();
    CalibrationRecord saved;
    ASSERT_TRUE(ReadCalibrationFile(saveAnswer, saved));
    EXPECT_EQ(saved.WattsLed, 20);
    EXPECT_EQ(saved.Points[5], (CalPoint{500, 10000}));
    EXPECT_EQ(saved.Table[16], 13000);
    EXPECT_EQ(editor->Session().Settings.CalFile, saveAnswer);
    EXPECT_EQ(editor->windowTitle().right(7), "a.fwd ]");
}

TEST_F(EditorTest, OpenThenSaveIsByteIdentical) {
    Open(CalDirection::Reflected);
    EnterWorkedExample();
    editor->findChild<QPlainTextEdit*>("RzMemo_Comment")->setPlainText("Dummy load\nbench 2");
    saveAnswer = Dir.filePath("first.ref");
    editor->SaveFile();
    // A file from elsewhere: a reserved word and spare comment bytes set.
    CalibrationRecord r;
    ASSERT_TRUE(ReadCalibrationFile(saveAnswer, r));
    EXPECT_EQ(CommentText(r), "Dummy load\r\nbench 2");
    r.Reserved = 1234;
    r.Comment[200] = 0x5a;
    ASSERT_TRUE(WriteCalibrationFile(saveAnswer, r));

    Open(CalDirection::Reflected);
    openAnswer = saveAnswer;
    editor->OpenFile();
    saveAnswer = Dir.filePath("second.ref");
    editor->SaveFile();
    EXPECT_EQ(FileBytes(Dir.filePath("second.ref")), FileBytes(Dir.filePath("first.ref")));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(EditorTest, FailedSaveAndOpenKeepTheSetting) {
    calFile = Dir.filePath("good.fwd");
    Open(CalDirection::Forward);
    EnterWorkedExample();
    saveAnswer = Dir.filePath("no/such/folder/x.fwd");
    editor->SaveFile();
    EXPECT_EQ(Messages.value(0), "Failed to save .. ? folder doesn't exist ?");
    EXPECT_EQ(editor->Session().Settings.CalFile, Dir.filePath("good.fwd"));
    EXPECT_EQ(editor->Session().FileName, "untitled");

    openAnswer = Dir.filePath("missing.fwd");
    editor->OpenFile();
    EXPECT_EQ(Messages.value(1), "Faioed to save .. ? file doesn't exist ?");
    EXPECT_EQ(editor->Session().Settings.CalFile, Dir.filePath("good.fwd"));
    EXPECT_FALSE(QFile::exists(StorePath())) << "the editor hands its settings back, it never stores them";
    EXPECT_EQ(editor->Model()->RowById(6).ADC, 500) << "the grid shows the held record again";
}

TEST_F(EditorTest, SavingWithoutCapturesStillSaves) {
    Open(CalDirection::Forward);
    saveAnswer = Dir.filePath("empty.fwd");
    editor->SaveFile();
    EXPECT_EQ(Messages.value(0), "No ADC data  - Press OK to continue");
    CalibrationRecord saved;
    ASSERT_TRUE(ReadCalibrationFile(saveAnswer, saved));
    EXPECT_EQ(saved.Table, (std::array<int32_t, 32>{}));
    EXPECT_EQ(saved.MismatchWatts, 40) << "the hidden box's value is saved too";
}

// The exchange runs on the port's thread: while it does, the program
// handles its events and the progress window counts the bytes up.
TEST_F(EditorTest, SendToTheModuleSimulatorWithTheWindowResponsive) {
    SimProcess sim({"--upload-file", Dir.filePath("received")});
    OpenWorkedExampleOnModule(sim);
    editor->Session().Timing.byteGapMs = 2;
    QList<int> shown; // the progress bar's values, as they changed
    int ticks = 0;
    bool cancelWhileSending = true;
    QString note;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        auto* window = qobject_cast<UploadProgressWindow*>(QApplication::activeModalWidget());
        if (!window)
            return;
        const int value = window->findChild<QProgressBar*>("UploadBar")->value();
        if (shown.isEmpty() || shown.last() != value)
            shown << value;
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
    EXPECT_TRUE(editor->Session().NormalisedShown);
    EXPECT_EQ(host.module.ReadTimeout(), 200);
    EXPECT_EQ(FileBytes(Dir.filePath("received")).size(), 500);
    EXPECT_TRUE(editor->findChild<QPushButton*>("RzBitBtn_Vantor")->isEnabled());
}

// Before the first byte the upload may still be called off: nothing goes
// out and there is no verdict.
TEST_F(EditorTest, CancelDuringTheSettlePauseSendsNothing) {
    SimProcess sim({"--upload-file", Dir.filePath("received")});
    OpenWorkedExampleOnModule(sim);
    editor->Session().Timing.settleMs = 60000;
    OnNextModal([](QWidget* window) { window->findChild<QPushButton*>("UploadCancel")->click(); });
    QElapsedTimer clock;
    clock.start();
    editor->findChild<QPushButton*>("RzBitBtn_Vantor")->click();
    EXPECT_LT(clock.elapsed(), 30000) << "the settle pause was cut short";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
    EXPECT_TRUE(FileBytes(Dir.filePath("received")).isEmpty());
    EXPECT_TRUE(editor->findChild<QPushButton*>("RzBitBtn_Vantor")->isEnabled());
}

TEST_F(EditorTest, SendWithAFailingNormalisationSendsNothing) {
    Open(CalDirection::Forward);
    Capture(2, 100);
    editor->SendToModule();
    EXPECT_EQ(Messages.value(0), "You have only 2 calibration points\n\r  - Press Abort :");
    EXPECT_EQ(editor->Selection(), 0);
    EXPECT_TRUE(host.memory.Written.isEmpty());
}

TEST_F(EditorTest, TwoQueuedClicksOnSendUploadOnce) {
    SimProcess sim({"--upload-file", Dir.filePath("received")});
    OpenWorkedExampleOnModule(sim);
    auto* send = editor->findChild<QPushButton*>("RzBitBtn_Vantor");
    PostClick(send);
    PostClick(send); // already waiting when the first one runs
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
    QTableView* grid = editor->Grid();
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
        if (c.column >= 0)
            grid->setCurrentIndex(grid->model()->index(5, c.column));
        c.target->setFocus();
        Key(c.target, Qt::Key_Return);
        Key(c.target, Qt::Key_Enter);
        QApplication::processEvents();
        EXPECT_EQ(editor->Model()->RowById(6).ADC, 500) << c.what;
        EXPECT_EQ(editor->Model()->RowById(6).Watts, 100) << c.what;
    }
    Key(grid, Qt::Key_Escape);
    Key(editor.get(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(editor->isVisible()) << "Esc does not close the editor";
    for (QPushButton* b : editor->findChildren<QPushButton*>())
        EXPECT_FALSE(b->autoDefault() || b->isDefault()) << b->text().toStdString();
}

TEST_F(EditorTest, AFailedOpenKeepsCapturesNotYetInTheRecord) {
    Open(CalDirection::Forward);
    EnterWorkedExample();
    openAnswer = Dir.filePath("missing.fwd");
    editor->OpenFile();
    EXPECT_EQ(Messages.value(0), "Faioed to save .. ? file doesn't exist ?");
    EXPECT_EQ(editor->Model()->RowById(6).ADC, 500);
    EXPECT_EQ(editor->Model()->RowById(6).Watts, 100);
    EXPECT_EQ(editor->Session().EnteredRecord.Points[5], (CalPoint{500, 10000}));

    // The same from the normalised view: the entered data come back.
    editor->SetSelection(1);
    ASSERT_TRUE(editor->Session().NormalisedShown);
    editor->OpenFile();
    EXPECT_EQ(editor->Selection(), 0);
    EXPECT_EQ(editor->Model()->RowById(6).ADC, 500);
}

TEST_F(EditorTest, AMessageTooLongForTheModuleIsNotSent) {
    Open(CalDirection::Reflected);
    EnterWorkedExample();
    editor->Session().Timing.settleMs = 0;
    editor->Session().Timing.byteGapMs = 0;
    editor->SetSelection(1);
    ASSERT_TRUE(editor->Session().NormalisedShown);
    // Only extreme tables get there: every entry then takes 19 bytes.
    for (CalPoint& p : editor->Session().NormalisedRecord.Points)
        p.Watts = std::numeric_limits<int32_t>::min();
    editor->SendToModule();
    EXPECT_TRUE(host.memory.Written.isEmpty()) << host.memory.Written.size() << " bytes sent";
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains("820 bytes")) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains("700")) << Messages[0].toStdString();
    EXPECT_TRUE(editor->findChild<QPushButton*>("RzBitBtn_Vantor")->isEnabled());
}

TEST_F(EditorTest, NumberBoxesReadAndClampWhenLeft) {
    Open(CalDirection::Reflected);
    struct Case {
        const char* box;
        const char* typed;
        const char* shownWhileTyping;
        const char* shownAfter;
    };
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
        edit->selectAll();
        Key(box, Qt::Key_Delete);
        Type(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), c.shownWhileTyping) << c.box << " " << c.typed;
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &leave);
        EXPECT_EQ(edit->text(), c.shownAfter) << c.box << " " << c.typed;
        EXPECT_EQ(box->value(), QLocale().toDouble(QString::fromLatin1(c.shownAfter))) << c.box;
    }
}

TEST_F(EditorTest, TheCommentRefusesWhatDoesNotFit) {
    Open(CalDirection::Forward);
    auto* memo = editor->findChild<QPlainTextEdit*>("RzMemo_Comment");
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
    memo->insertPlainText(QString(300, 'y'));
    const QString limited = memo->toPlainText();
    EXPECT_TRUE(limited.startsWith("STARTyyy"));
    EXPECT_TRUE(limited.endsWith("y middle END")) << "the end of the text stays";
    EXPECT_EQ(limited.size(), 255);
    EXPECT_EQ(memo->textCursor().position(), 5 + 255 - 16);
    editor->Session().GridToRecord();
    EXPECT_EQ(CommentText(editor->Session().EnteredRecord), limited);
}

TEST_F(EditorTest, BothFileDialogsAddTheDefaultExtension) {
    for (CalDirection direction : {CalDirection::Forward, CalDirection::Reflected}) {
        editor = std::make_unique<CalibrationEditor>(host, direction, CalEditorSettings{}, Boxes());
        editor->Prepare();
        QStringList suffixes;
        auto capture = [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            suffixes << (dialog ? dialog->defaultSuffix() : QStringLiteral("no file dialog"));
            if (dialog)
                dialog->reject();
        };
        OnNextModal(capture);
        editor->OpenFile();
        OnNextModal(capture);
        editor->SaveFile();
        const QString suffix = direction == CalDirection::Forward ? "fwd" : "ref";
        EXPECT_EQ(suffixes, QStringList({suffix, suffix}));
    }
}

TEST_F(EditorTest, HelpIsUsableWhileTheEditorIsOpen) {
    help::HtmlHelp mainHelp(nullptr);
    Open(CalDirection::Forward);
    editor->hide();
    bool scrolled = false, expanded = false, closed = false;
    OnNextModal([&](QWidget* modal) {
        editor->ShowHelp();
        help::HelpViewer* viewer = host.help.Viewer();
        if (viewer) {
            viewer->resize(320, 200);
            QApplication::processEvents();
            QScrollBar* bar = viewer->Browser()->verticalScrollBar();
            SystemClick(bar, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
            scrolled = bar->value() > 0;
            QWidget* expand = viewer->findChild<QToolBar*>()->widgetForAction(
                viewer->findChild<QAction*>("Expand"));
            SystemClick(expand, expand->rect().center());
            expanded = viewer->NavigationShown();
            viewer->close();
            closed = !viewer->isVisible();
        }
        modal->close();
    });
    editor->exec();
    ASSERT_NE(host.help.Viewer(), nullptr);
    EXPECT_TRUE(scrolled) << "the page scrolls under the mouse";
    EXPECT_TRUE(expanded) << "the buttons answer";
    EXPECT_TRUE(closed);
}
