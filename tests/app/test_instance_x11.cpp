// The running-instance test and the main window's place against a real X
// server (run under xvfb-run, each suite on a display of its own).
#include "app/About.h"
#include "app/AppSetup.h"
#include "app/WindowClass.h"
#include "app/MainWindow.h"
#include "calibration/CalibrationEditor.h"
#include "help/HtmlHelp.h"
#include "link/ComPort.h"
#include "link/SerialWorker.h"
#include "link/PortDialog.h"
#include "config/ProgramSettings.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;

namespace {

// Makes a visible window with the given class and caption, for as long as the caller keeps the
// pointer. The class is set after showing, when the native window exists, and the short pause lets
// the X server take in the changes before anyone looks for them.
std::unique_ptr<QWidget> Window(const char* windowClass, const QString& caption) {
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(caption);
    w->resize(120, 80);
    w->show();
    SetX11WindowClass(w.get(), "test", windowClass);
    WaitUntil([] { return false; }, 150);
    return w;
}

// The name is given without a blank, yet the window it finds is captioned " MERLOW", with one in
// front. The first test below shows that "MERLOW" alone does not count.
bool Running() { return AnotherInstanceRunning("TfrmMain", QStringLiteral("MERLOW")); }

// A property of a window as the X server holds it.
QByteArray Property(xcb_connection_t* c, xcb_window_t w, const char* name, xcb_atom_t type) {
    // The replies of xcb are allocated for the caller and must be freed, on the early returns too.
    // A zero as the second argument creates the atom if the server does not know it yet.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    if (!atom)
        return {};
    // The length is counted in units of four bytes, so up to 16384 bytes are read. A property that
    // is not set gives an empty value, just like a failed request.
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom->atom, type, 0, 4096), nullptr);
    free(atom);
    if (!reply)
        return {};
    // The bytes are copied here, because they lie inside the reply that is freed next.
    const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

xcb_atom_t Utf8(xcb_connection_t* c) {
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 11, "UTF8_STRING"), nullptr);
    // An atom of 0 asks for a property of any type, so a failed lookup still lets the caption be
    // read.
    const xcb_atom_t a = atom ? atom->atom : 0;
    free(atom);
    return a;
}

// The caption the window system shows for a window of this process.
QString ShownCaption(QWidget* w) {
    // Available on the xcb platform only, which the first test makes sure of.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    // Asks the server instead of the widget, to see what reached the desktop and not what Qt was
    // told.
    return QString::fromUtf8(Property(c, static_cast<xcb_window_t>(w->winId()), "_NET_WM_NAME", Utf8(c)));
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t a = atom ? atom->atom : 0;
    free(atom);
    return a;
}

// The top-level windows that process `pid` shows.
std::vector<xcb_window_t> WindowsOfProcess(xcb_connection_t* c, qint64 pid) {
    // Only the direct children of the first screen's root are looked at. A window manager that
    // puts windows into frames would move them one level down, so this suits a display without
    // one.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    std::vector<xcb_window_t> windows;
    if (!tree)
        return windows;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        const QByteArray owner = Property(c, children[i], "_NET_WM_PID", XCB_ATOM_CARDINAL);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        // A window that exists but is not mapped does not count as shown.
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        // The size is tested before the bytes are read as a number, since a window without the
        // property gives an empty value.
        if (viewable && owner.size() == 4 && *reinterpret_cast<const uint32_t*>(owner.constData()) == pid)
            windows.push_back(children[i]);
    }
    free(tree);
    return windows;
}

xcb_connection_t* Connection() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Captions of the top-level windows that process `pid` shows.
QStringList CaptionsOfProcess(qint64 pid) {
    QStringList captions;
    for (const xcb_window_t w : WindowsOfProcess(Connection(), pid))
        captions << QString::fromUtf8(Property(Connection(), w, "_NET_WM_NAME", Utf8(Connection())));
    return captions;
}

// Asks every window of `pid` to close, as its close button does.
void CloseWindowsOfProcess(qint64 pid) {
    xcb_connection_t* c = Connection();
    for (const xcb_window_t w : WindowsOfProcess(c, pid)) {
        // This is the message by which a window manager passes on a click on the close button. The
        // program gets to handle it and end in its own way, unlike with a killed process.
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = Atom(c, "WM_PROTOCOLS");
        e.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    }
    // Requests are buffered in the client, so without the flush the messages might not leave
    // before the caller starts to wait.
    xcb_flush(c);
}

// A window manager that frames windows with a title bar, for one test.
class DecoratingWindowManager {
public:
    DecoratingWindowManager() {
        process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        xcb_connection_t* c = Connection();
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // A started process does not manage windows yet. A window manager announces itself through
        // this property on the root window, so both conditions are needed before a test shows its
        // window.
        started_ = process_.waitForStarted(5000) && WaitUntil([&] {
            return !Property(c, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty();
        }, 10000);
    }
    // Asks first and kills after 5 seconds. The last wait gives a killed process time to end, so
    // the next test does not meet it on the same display.
    ~DecoratingWindowManager() {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(1000);
    }
    bool Started() const { return started_; } // and managing windows

private:
    QProcess process_;
    bool started_ = false;
};

} // namespace

TEST(RunningInstance, WindowClassAndCaptionBothCount) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    EXPECT_FALSE(Running());
    {
        // Each of these four windows differs from the real one in a single point: the class, the
        // caption, the leading blank or the case of the letters. None of them may count, even with
        // all of them open together.
        auto otherClass = Window("TfrmOther", " MERLOW");
        auto otherCaption = Window("TfrmMain", " Notepad");
        auto noBlank = Window("TfrmMain", "MERLOW");
        auto lowerCase = Window("TfrmMain", " merlow");
        EXPECT_FALSE(Running());
        auto main = Window("TfrmMain", " MERLOW");
        EXPECT_TRUE(WaitUntil(Running, 2000));
    }
    // The windows were destroyed at the end of the block; the server gets a moment to drop them.
    WaitUntil([] { return false; }, 150);
    EXPECT_FALSE(Running()) << "closed windows no longer count";
}

TEST(RunningInstance, ASecondStartFindsTheFirst) {
    QTemporaryDir config;
    // The folder has to exist before the file in it can be opened for writing.
    QDir().mkpath(config.filePath("Dalmo"));
    SimProcess sim;
    QFile ini(config.filePath("Dalmo/MerLow.conf"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[RS232]\ncomport=" + sim.DevicePath().toUtf8() + "\n");
    ini.close();

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both copies read their settings from the temporary folder, so the user's own are neither
    // used nor changed.
    env.insert("XDG_CONFIG_HOME", config.path());
    first.setProcessEnvironment(env);
    first.start(ToolPath("merlow"));
    ASSERT_TRUE(first.waitForStarted());
    EXPECT_TRUE(WaitUntil(Running, 10000)) << "the program's window carries class and caption";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(ToolPath("merlow"));
    ASSERT_TRUE(second.waitForStarted());
    // The second copy stops at its warning box and makes no window of its own.
    EXPECT_TRUE(WaitUntil([&] { return CaptionsOfProcess(second.processId()) == QStringList{"MERLOW"}; }, 10000))
        << "the second copy shows " << CaptionsOfProcess(second.processId()).join(", ").toStdString();
    EXPECT_EQ(second.state(), QProcess::Running) << "it waits at its warning";
    CloseWindowsOfProcess(second.processId());
    EXPECT_TRUE(second.waitForFinished(10000)) << "the warning closes and the copy ends";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1) << "a copy that did not run does not end as a success";
    // Matters only if the wait above ran out; for a copy that has ended it does nothing.
    second.kill();
    second.waitForFinished();
    first.terminate();
    first.waitForFinished(5000);
}

TEST(RunningInstance, CaptionsOnTheDesktopAreExactlyTheWindows) {
    UiFixture ui;
    SetUpApplication();
    AboutBox about;
    link::PortDialog ports(QStringLiteral("COM1"));
    // The type is spelled out because the two pointers have different classes and need their
    // common base.
    for (QWidget* w : std::initializer_list<QWidget*>{&about, &ports}) {
        w->show();
        EXPECT_TRUE(WaitUntil([&] { return ShownCaption(w) == w->windowTitle(); }, 2000))
            << "shown as \"" << ShownCaption(w).toStdString() << "\"";
    }
    EXPECT_EQ(ShownCaption(&about), "About Merlow");
    // The blanks at both ends and the double ones inside must reach the server unchanged.
    EXPECT_EQ(ShownCaption(&ports), " MERLOW  -  select COM port ");
    // The task bar's title comes from the desktop entry of that name.
    EXPECT_EQ(QGuiApplication::desktopFileName(), "merlow");
    // Every tip stays 7 seconds.
    QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), about.mapToGlobal(QPoint(1, 1)));
    about.setToolTip(QStringLiteral("a tip"));
    QApplication::sendEvent(&about, &help);
    EXPECT_EQ(about.toolTipDuration(), 7000);
}

// Under a window manager that adds a title bar, the main window comes back
// where it was closed, start after start.
TEST(MainWindowPlace, StaysPutUnderADecoratingWindowManager) {
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh --tests installs it)";
    UiFixture ui;
    DecoratingWindowManager manager;
    ASSERT_TRUE(manager.Started());
    ui.ChangeStoredSettings([](ProgramSettings& s) {
        s.comport = QStringLiteral("COM9");
        s.mainformleft = 60;
        s.mainformtop = 30;
    });
    // One start could hide a small error. If the place of the contents were stored as that of the
    // frame, a title bar of 20 pixels would move the window from 30 to 50 and then to 70.
    for (int start = 0; start < 3; ++start) {
        MainWindow w(ui.Store(), ui.Boxes());
        w.show();
        // Until the frame is there, the window and its frame have the same place, and comparing
        // them would say nothing about the title bar.
        ASSERT_TRUE(WaitUntil([&] { return w.windowHandle()->frameMargins().top() > 0; }, 5000))
            << "the window manager frames the window";
        EXPECT_TRUE(WaitUntil([&] { return w.frameGeometry().topLeft() == QPoint(60, 30); }, 2000))
            << start << ": frame at " << w.frameGeometry().x() << "," << w.frameGeometry().y();
        w.close();
        EXPECT_EQ(ui.StoredSettings().mainformleft, 60) << start;
        EXPECT_EQ(ui.StoredSettings().mainformtop, 30) << start;
    }
}

namespace {

// What the calibration editor needs of the main window, with no module.
struct NoModule : calibration::CalibrationHost {
    link::ComPort port;
    link::SerialWorker worker{port, link::PollerTiming()};
    help::HtmlHelp help{nullptr};
    int32_t LiveAdc(calibration::CalDirection) const override { return 0; }
    bool NoValidReading() const override { return true; }
    link::SerialWorker& Serial() override { return worker; }
    help::HtmlHelp& Help() override { return help; }
};

} // namespace

// The calibration editor, too, opens where it was closed, time after time.
TEST(CalibrationEditorPlace, StaysPutUnderADecoratingWindowManager) {
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh --tests installs it)";
    UiFixture ui;
    DecoratingWindowManager manager;
    ASSERT_TRUE(manager.Started());
    NoModule host;
    // Kept outside the loop, so each opening starts from what the one before it left behind.
    calibration::CalEditorSettings settings;
    settings.Left = 60;
    settings.Top = 30;
    for (int opening = 0; opening < 3; ++opening) {
        calibration::CalibrationEditor editor(host, calibration::CalDirection::Forward, settings, ui.Boxes());
        editor.Prepare();
        editor.show();
        ASSERT_TRUE(WaitUntil([&] { return editor.windowHandle()->frameMargins().top() > 0; }, 5000))
            << "the window manager frames the window";
        EXPECT_TRUE(WaitUntil([&] { return editor.frameGeometry().topLeft() == QPoint(60, 30); }, 2000))
            << opening << ": frame at " << editor.frameGeometry().x() << "," << editor.frameGeometry().y();
        editor.close();
        // Taken after closing, when the place has been noted, and before the editor is destroyed
        // at the end of this turn.
        settings = editor.Session().Settings;
        EXPECT_EQ(settings.Left, 60) << opening;
        EXPECT_EQ(settings.Top, 30) << opening;
    }
}
