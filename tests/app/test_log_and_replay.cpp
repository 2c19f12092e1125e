// The main window's reading log and replay, with a pseudo-terminal as the
// module: the log's rows, a vanished folder, and a recording driving the
// display in place of the live readings.
#include "app/MainWindow.h"
#include "config/ProgramSettings.h"
#include "readings/RawRecording.h"
#include "readings/ReadingCsv.h"
#include "tests/support/PtyPair.h"
#include "tests/support/UiHelpers.h"
#include "tests/support/WorkedExample.h"
#include "widgets/LedCounter.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTimer>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <algorithm>

#include <set>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;

namespace {

// Each test drives a real MainWindow whose stored port is the slave end of a pseudo-terminal, so
// bytes written through pty arrive as if from the module. The member order matters: window is
// declared after pty and is destroyed first, while its device still exists.
struct LogAndReplayTest : testing::Test, UiFixture {
    PtyPair pty;
    std::unique_ptr<MainWindow> window;

    // The settings are stored before the window is built, because it takes the port and
    // calibration files from the store. Set-up ends with the port open, so a test can send at
    // once.
    void SetUp() override {
        ASSERT_TRUE(WriteCalibrationFile(Dir.filePath("c.fwd"), WorkedExampleConverted()));
        ChangeStoredSettings([&](ProgramSettings& s) {
            s.comport = pty.SlavePath();
            s.fwdcalfile = s.refcalfile = Dir.filePath("c.fwd");
        });
        window = std::make_unique<MainWindow>(Store(), Boxes());
        window->show();
        ASSERT_TRUE(WaitUntil([&] { return window->Serial().PortOpen(); }, 3000));
    }
    void TearDown() override {
        // The window is still null when the first assertion in SetUp fails; TearDown runs even
        // then.
        if (window)
            window->close();
    }
    QString Label(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
    QString FwdCount() const { return window->findChild<widgets::LedCounter*>("RzLEDDisplay_ADfwd")->Text(); }
    QAction* Action(const char* name) const { return window->findChild<QAction*>(name); }
    // Runs a menu command whose file dialog is answered with `path`.
    void ChooseFile(const char* action, const QString& path) {
        // The answer is arranged before the trigger, because the modal dialog keeps trigger() from
        // returning until it closes. For the same reason the handler can refer to this function's
        // locals.
        bool answered = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Another kind of box is closed unanswered, so the test fails on the check below
            // instead of hanging in it.
            if (!dialog) {
                modal->close();
                return;
            }
            dialog->selectFile(path);
            // QFileDialog declares accept() protected while QDialog has it public; the cast makes
            // the call legal, and virtual dispatch still reaches the override.
            static_cast<QDialog*>(dialog)->accept(); // the file dialog's own accept
            answered = true;
        });
        Action(action)->trigger();
        EXPECT_TRUE(answered) << action;
    }
    static QByteArray Contents(const QString& path) {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a wait can poll a log before it exists
        // and a test can see that one is gone.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(LogAndReplayTest, TheLogTakesMonitorsRowsUntilStoppedOrItsFolderVanishes) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath("logs"));
    const QString first = Dir.filePath("logs/first.csv");
    ChooseFile("Menu_LogReadings", first);
    EXPECT_TRUE(Action("Menu_LogReadings")->isChecked());
    EXPECT_EQ(StoredSettings().Bench.LogFolder, Dir.filePath("logs")) << "the folder is kept for the next time";
    auto* item = window->findChild<QLabel*>("LogStatus");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->text().contains("first.csv")) << item->text().toStdString();
    // Taken with the status item already visible, so the later comparison is about its growing
    // text and not its first appearance.
    const int width = window->width();

    pty.Send("$$F100R20\r$$F100R20\r");
    // Counts 100 and 20 become 10.175 W and 2 W. With r = sqrt(2 / 10.175) = 0.4434 the standing
    // wave ratio is (1 + r) / (1 - r) = 2.593, the last field.
    ASSERT_TRUE(WaitUntil([&] { return Contents(first).contains(",Vantor data ok,100,20,10.175,2,2.592929\n"); }, 5000))
        << Contents(first).constData();
    EXPECT_TRUE(Contents(first).startsWith(readings::CsvHeader(false) + '\n'));
    // The size follows the file, once a second at most.
    const QRegularExpression sizeShown("^Log: first\\.csv  (\\d+) B$");
    // Text that does not match gives an empty capture, which converts to 0, so the wait just goes
    // on.
    ASSERT_TRUE(WaitUntil([&] { return sizeShown.match(item->text()).captured(1).toInt() > 100; }, 3000))
        << item->text().toStdString();
    EXPECT_EQ(window->width(), width) << "the status item does not widen the window";

    Action("Menu_LogReadings")->trigger(); // chosen again: stops, no dialog
    EXPECT_FALSE(Action("Menu_LogReadings")->isChecked());
    EXPECT_FALSE(item->isVisible());
    const QByteArray stopped = Contents(first);
    EXPECT_TRUE(stopped.endsWith('\n')) << "the last rows written whole";

    const QString second = Dir.filePath("logs/second.csv");
    ChooseFile("Menu_LogReadings", second);
    pty.Send("$$F101R21\r$$F101R21\r");
    ASSERT_TRUE(WaitUntil([&] { return Contents(second).contains(",Vantor data ok,101,21,"); }, 5000));
    // A POSIX system lets an open file be deleted under the program that holds it, so the removal
    // succeeds and the window has to notice the loss by itself. No frame is sent until its message
    // is in.
    ASSERT_TRUE(QDir(Dir.filePath("logs")).removeRecursively());
    ASSERT_TRUE(WaitUntil([&] { return !Messages.isEmpty(); }, 5000));
    EXPECT_TRUE(Messages.last().startsWith("Logging stopped: cannot write " + second)) << Messages.last().toStdString();
    EXPECT_FALSE(Action("Menu_LogReadings")->isChecked());
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(Contents(first), QByteArray()) << "gone with its folder";

    pty.Send("$$F200R40\r$$F200R40\r");
    EXPECT_TRUE(WaitUntil([&] { return FwdCount() == "200"; }, 5000)) << "the display goes on";
    EXPECT_EQ(Label("RzStatusPane_left"), "Vantor data ok");
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(LogAndReplayTest, ARecordingDrivesTheDisplayWithItsOwnStatusUntilStopped) {
    pty.Send("$$F300R30\r$$F300R30\r");
    ASSERT_TRUE(WaitUntil([&] { return FwdCount() == "300"; }, 5000));

    // Twelve frames a tenth of a second apart.
    const QString recording = Dir.filePath("session.csv");
    QByteArray text = readings::RecordingHeader();
    // Frame i is stamped 100 * i ms after the first and carries the forward count 100 + i, so the
    // last one, i = 11, comes 1.1 s in and shows 111.
    for (int i = 0; i < 12; ++i)
        text += readings::RecordingRow({1765881600000 + 100 * i, 100 + i, 20});
    QFile f(recording);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();

    // What the display shows while the recording plays, looked at often.
    std::set<QString> statuses, counts;
    std::set<int> places;
    auto* slider = window->findChild<QSlider*>("ReplaySlider");
    ASSERT_NE(slider, nullptr);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Looks taken before the bar appears or after it goes are dropped, since live values are
        // right then.
        if (!window->findChild<QWidget*>("ReplayBar")->isVisible())
            return;
        statuses.insert(Label("RzStatusPane_left"));
        counts.insert(FwdCount());
        places.insert(slider->value());
    });
    // Started ahead of the replay to catch its first moments. At 5 ms a look there are about
    // twenty looks for each frame.
    look.start(5);

    ChooseFile("Menu_ReplayRecording", recording);
    EXPECT_EQ(Label("RzStatusPane_left"), "Replay");
    EXPECT_EQ(slider->maximum(), 11);
    // A live reading while the recording plays; written without waiting
    // for the port to take it, so the window goes on meanwhile.
    bool liveCameDuringReplay = false;
    // With look as the context object the handler runs in the test's thread, and the connection
    // ends with this local timer. The window lives on until TearDown, when the captured flag is
    // gone.
    QObject::connect(&window->Serial(), &link::SerialWorker::Polled, &look, [&](const link::PollOutcome& o) {
        // The recording stops at 111, so a count of 400 can come from the live port alone.
        if (o.FwdAdc == 400 && window->findChild<QWidget*>("ReplayBar")->isVisible())
            liveCameDuringReplay = true;
    });
    pty.Trickle("$$F400R40\r$$F400R40\r", 0);
    ASSERT_TRUE(WaitUntil([&] { return slider->value() == 11 && FwdCount() == "111"; }, 5000));
    // The expected texts are composed from the window's own calibrations and the current locale's
    // decimal point, so the check holds whatever that locale is.
    const link::MeterView last = link::ComposeMeterView(111, 20, window->ForwardCalibration(), window->ReflectedCalibration(), QLocale().decimalPoint().front());
    EXPECT_EQ(Label("RzLabel_Wfwd"), last.FwdText);
    EXPECT_EQ(Label("RzLabel_swr"), last.SwrText);
    EXPECT_EQ(window->FwdAdc(), 111) << "what the other windows read follows the replay";
    // Four of the twelve places are enough, which leaves room for looks missed on a busy machine.
    EXPECT_GE(places.size(), 4u) << "the slider moves with the replay";

    slider->setValue(3); // moved by the user
    EXPECT_TRUE(WaitUntil([&] { return FwdCount() == "103"; }, 2000));

    window->findChild<QPushButton*>("ReplayStop")->click();
    look.stop();
    EXPECT_EQ(statuses, std::set<QString>{"Replay"}) << "never a live status while replaying";
    EXPECT_TRUE(liveCameDuringReplay);
    EXPECT_EQ(counts.count("400"), 0u) << "live readings held back";
    EXPECT_FALSE(window->findChild<QWidget*>("ReplayBar")->isVisible());
    pty.Send("$$F500R50\r$$F500R50\r");
    EXPECT_TRUE(WaitUntil([&] { return FwdCount() == "500"; }, 5000)) << "live readings again";
    EXPECT_EQ(Label("RzStatusPane_left"), "Vantor data ok");

    const QString notOne = Dir.filePath("history.csv");
    QFile m(notOne);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("time,valid,fwd_w,ref_w,swr\n");
    m.close();
    ChooseFile("Menu_ReplayRecording", notOne);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith("Cannot replay: " + notOne + " line 1: not a merlow raw recording"))
        << Messages[0].toStdString();
    EXPECT_FALSE(window->findChild<QWidget*>("ReplayBar")->isVisible());
}

// The replay keeps away from the history of live readings, which holds the
// readings of before, during and after it.
TEST_F(LogAndReplayTest, AReplayLeavesTheLiveHistoryWhole) {
    // The recording's stamps are fixed and lie in the past, so a frame entered under its own stamp
    // would fall left of this limit. The second taken off is slack.
    const qint64 started = QDateTime::currentMSecsSinceEpoch() - 1000;
    // A frame that comes while the poller empties the input is lost: sent
    // again until it is read.
    auto live = [&](const QByteArray& frame, const QString& count) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            pty.Send(frame + frame);
            if (WaitUntil([&] { return FwdCount() == count; }, 3000))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(live("$$F300R30\r", "300"));
    const QString recording = Dir.filePath("session.csv");
    QFile f(recording);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(readings::RecordingHeader() + readings::RecordingRow({1765881600000, 100, 20}) +
            readings::RecordingRow({1765881600100, 101, 20}));
    f.close();
    ChooseFile("Menu_ReplayRecording", recording);
    ASSERT_TRUE(WaitUntil([&] { return FwdCount() == "101"; }, 5000));
    window->findChild<QPushButton*>("ReplayStop")->click();
    ASSERT_TRUE(live("$$F500R50\r", "500"));

    Action("Menu_History")->trigger();
    auto* view = window->findChild<QChartView*>("HistoryChart");
    ASSERT_NE(view, nullptr);
    auto* fwd = static_cast<QLineSeries*>(view->chart()->series().at(0));
    // The expected power is computed and not typed as a decimal, because has() compares doubles
    // exactly.
    auto watts = [&](int count) { return double(link::ComposeMeterView(count, 0, window->ForwardCalibration(), window->ReflectedCalibration(), '.').FwdWatts); };
    auto has = [&](double y) {
        const QList<QPointF> points = fwd->points();
        return std::any_of(points.begin(), points.end(), [&](const QPointF& p) { return p.y() == y; });
    };
    // The newest reading is awaited first; once it is in the chart, the older one has to be there
    // too.
    ASSERT_TRUE(WaitUntil([&] { return has(watts(500)); }, 3000));
    EXPECT_TRUE(has(watts(300))) << "the readings of before the replay";
    for (const QPointF& p : fwd->points())
        EXPECT_GE(p.x(), double(started)) << "no replayed frame";
}

// A reading log replays as a recording does; a last row cut short is left
// out with a warning, and the rows before it play.
TEST_F(LogAndReplayTest, AReadingLogCutShortReplaysItsWholeRows) {
    const QString log = Dir.filePath("readings.csv");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(readings::CsvHeader(false) + "\n2025-12-16T12:00:00.000,Vantor data ok,120,20,1,2,3\n"
            "2025-12-16T12:00:00.100,Vantor data timeout - ? on receive ?,,,,,\n"
            "2025-12-16T12:00:00.200,Vantor data ok,121,20,1,2,3\n2025-12-16T12:00:00.300,Vant");
    f.close();
    ChooseFile("Menu_ReplayRecording", log);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], "Replaying all but the end: " + log +
                               " line 5: the last row is cut short (\"2025-12-16T12:00:00.300,Vant\") and was left out");
    EXPECT_EQ(window->findChild<QSlider*>("ReplaySlider")->maximum(), 1);
    EXPECT_TRUE(WaitUntil([&] { return FwdCount() == "121"; }, 5000));
    EXPECT_EQ(Label("RzStatusPane_left"), "Replay");
}
