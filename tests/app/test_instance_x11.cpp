// The running-instance test against a real X server (run under xvfb-run).
#include "app/UWindowClass.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace merlow;

namespace {

std::unique_ptr<QWidget> Window(const char* windowClass, const QString& caption) {
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(caption);
    w->resize(120, 80);
    w->show();
    SetX11WindowClass(w.get(), "test", windowClass);
    WaitUntil([] { return false; }, 150);
    return w;
}

bool Running() { return AnotherInstanceRunning("TfrmMain", QStringLiteral("MERLOW")); }

} // namespace

TEST(RunningInstance, WindowClassAndCaptionBothCount) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
    EXPECT_FALSE(Running());
    {
        auto otherClass = Window("TfrmOther", " MERLOW");
        auto otherCaption = Window("TfrmMain", " Notepad");
        auto noBlank = Window("TfrmMain", "MERLOW");
        auto lowerCase = Window("TfrmMain", " merlow");
        EXPECT_FALSE(Running());
        auto main = Window("TfrmMain", " MERLOW");
        EXPECT_TRUE(WaitUntil(Running, 2000));
    }
    WaitUntil([] { return false; }, 150);
    EXPECT_FALSE(Running()) << "closed windows no longer count";
}

TEST(RunningInstance, ASecondStartFindsTheFirst) {
    QTemporaryDir config;
    QDir().mkpath(config.filePath("Dalmo"));
    SimProcess sim;
    QFile ini(config.filePath("Dalmo/MerLow.conf"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[RS232]\ncomport=" + sim.DevicePath().toUtf8() + "\n");
    ini.close();

    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
    EXPECT_FALSE(second.waitForFinished(1500));
    second.kill();
    second.waitForFinished();
    first.terminate();
    first.waitForFinished(5000);
}
