// The main window's SWR alarm, peak hold and dBm, driven by a pseudo-terminal
// as the module.
#include "app/MainWindow.h"
#include "config/ProgramSettings.h"
#include "readings/AlarmDisplayDialog.h"
#include "readings/AlarmStrip.h"
#include "readings/BenchReadouts.h"
#include "tests/support/PtyPair.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/UiHelpers.h"
#include "tests/support/WorkedExample.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;

namespace {

// Through the worked example: forward counts 100, 101 and 300 read 10.18,
// 10.32 and 45.38 W; reflected 20 reads 2 W, and with forward 100 an SWR of
// 2.59; reflected 0 reads 0 W and an SWR of 1.
struct BenchWindowTest : testing::Test, UiFixture {
    void SetUp() override {
        ASSERT_TRUE(WriteCalibrationFile(Dir.filePath("w.cal"), WorkedExampleConverted()));
    }
    void Open(const QString& port, const std::function<void(readings::BenchSettings&)>& bench) {
        ChangeStoredSettings([&](ProgramSettings& s) {
            s.comport = port;
            s.fwdcalfile = s.refcalfile = Dir.filePath("w.cal");
            s.Bench.AlarmSwr = 2.5;
            bench(s.Bench);
        });
        w = std::make_unique<MainWindow>(Store(), Boxes());
        bells = 0;
        stripAfterReading.clear();
        QObject::connect(w->findChild<readings::BenchReadouts*>(), &readings::BenchReadouts::AlarmTripped,
                         [this] { ++bells; });
        // After the window's own handling of each frame read: is the strip up?
        QObject::connect(&w->Serial(), &link::SerialWorker::Polled, w.get(), [this](const link::PollOutcome& out) {
            if (out.Result == link::PollResult::FrameRead)
                stripAfterReading.push_back(Strip()->isVisible());
        });
        w->show();
        ASSERT_TRUE(WaitUntil([&] { return w->Serial().PortOpen(); }, 3000));
    }
    // Waits for `count` more frames read from the streaming module.
    bool MoreReadings(size_t count) {
        const size_t until = stripAfterReading.size() + count;
        return WaitUntil([&] { return stripAfterReading.size() >= until; }, 5000);
    }
    // One reading from the pty: a frame long enough to be read on its own,
    // sent once and waited for until the window has taken it. Successive
    // readings differ.
    void Read(int fwd, int ref) {
        pty.Send(QString::asprintf("$$F%6dR%6d\r", fwd, ref).toLatin1());
        ASSERT_TRUE(WaitUntil([&] { return w->FwdAdc() == fwd && w->RefAdc() == ref; }, 3000)) << fwd << "/" << ref;
    }
    readings::AlarmStrip* Strip() { return w->findChild<readings::AlarmStrip*>("BenchAlarmStrip"); }
    QLabel* Label(const char* name) { return w->findChild<QLabel*>(name); }
    QColor Colour(const char* name) { return Label(name)->palette().color(QPalette::WindowText); }
    void Click(QWidget* target) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), target->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    PtyPair pty;
    std::unique_ptr<MainWindow> w;
    int bells = 0;
    std::vector<bool> stripAfterReading;
};

const QColor kMaroonFigure(128, 0, 0);

} // namespace

// The module streams, as it does at the bench: a pause in the frames would
// be a time-out, which rightly ends a run of high readings.
TEST_F(BenchWindowTest, TheAlarmTripsAtTheThirdHighArmedReadingAndRingsOnce) {
    const struct {
        const char* why;
        double armWatts;
        const char* ref;
        size_t trippedAt; // the reading that shows the strip first, from 1; 0 for none
    } cases[] = {
        {"high and armed", 1.0, "fixed:20", 3},
        {"below the arming watts", 11.0, "fixed:20", 0},
        {"a low SWR", 1.0, "fixed:0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SimProcess sim({"--fwd", "fixed:100", "--ref", c.ref});
        Open(sim.DevicePath(), [&](readings::BenchSettings& b) { b.AlarmArmWatts = c.armWatts; });
        ASSERT_TRUE(MoreReadings(12));
        const auto first = std::find(stripAfterReading.begin(), stripAfterReading.end(), true);
        EXPECT_EQ(first == stripAfterReading.end() ? 0 : first - stripAfterReading.begin() + 1, c.trippedAt);
        EXPECT_EQ(bells, c.trippedAt ? 1 : 0) << "once, however long the SWR stays high";
        EXPECT_EQ(Colour("RzLabel_swr"), c.trippedAt ? QColor(Qt::red) : kMaroonFigure);
        EXPECT_EQ(Colour("RzStatusPane_left"), c.trippedAt ? QColor(Qt::red) : QColor(Qt::black));
        w.reset();
    }
}

TEST_F(BenchWindowTest, TheLatchedAlarmShowsItsWorstSwrUntilEscOrAClick) {
    SimProcess sim({"--fwd", "fixed:100", "--ref", "fixed:20"});
    Open(sim.DevicePath(), [](readings::BenchSettings&) {});
    ASSERT_TRUE(WaitUntil([&] { return Strip()->isVisible(); }, 5000));
    EXPECT_TRUE(Strip()->Text().contains("worst SWR 2.59")) << Strip()->Text().toStdString();
    sim.Command("ref fixed:0");
    ASSERT_TRUE(WaitUntil([&] { return w->RefAdc() == 0; }, 5000));
    ASSERT_TRUE(MoreReadings(5));
    EXPECT_TRUE(Strip()->isVisible()) << "latched while the SWR is low again";
    EXPECT_EQ(bells, 1);

    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(Strip()->isVisible());
    EXPECT_EQ(Colour("RzLabel_swr"), kMaroonFigure);
    EXPECT_EQ(Colour("RzStatusPane_left"), QColor(Qt::black));

    sim.Command("ref fixed:20");
    ASSERT_TRUE(WaitUntil([&] { return Strip()->isVisible(); }, 5000)) << "trips again";
    EXPECT_EQ(bells, 2);
    Click(Strip());
    EXPECT_FALSE(Strip()->isVisible());
    ASSERT_TRUE(MoreReadings(10));
    EXPECT_FALSE(Strip()->isVisible()) << "the high SWR that goes on does not trip it again";
    EXPECT_EQ(bells, 2);
}

TEST_F(BenchWindowTest, PeaksAndDbmBesideTheWattsAsSetUp) {
    Open(pty.SlavePath(), [](readings::BenchSettings&) {});
    for (const char* name : {"BenchPeakFwd", "BenchPeakRef", "BenchDbmFwd", "BenchDbmRef"})
        EXPECT_FALSE(Label(name)->isVisible()) << name << " hidden by default";

    OnNextModal([](QWidget* dialog) {
        dialog->findChild<QComboBox*>("BenchPeakMode")->setCurrentIndex(2); // until reset
        dialog->findChild<QCheckBox*>("BenchDbmFwdOn")->setChecked(true);
        dialog->findChild<QCheckBox*>("BenchDbmRefOn")->setChecked(true);
        dialog->findChild<QDoubleSpinBox*>("BenchAlarmSwr")->setValue(4.5);
        static_cast<QDialog*>(dialog)->accept();
    });
    w->findChild<QAction*>("Menu_AlarmDisplay")->trigger();
    const readings::BenchSettings stored = StoredSettings().Bench;
    EXPECT_EQ(stored.PeakHoldMs, -1);
    EXPECT_TRUE(stored.DbmFwd && stored.DbmRef);
    EXPECT_EQ(stored.AlarmSwr, 4.5);
    for (const char* name : {"BenchPeakFwd", "BenchPeakRef", "BenchDbmFwd", "BenchDbmRef"})
        EXPECT_TRUE(Label(name)->isVisible()) << name;

    // Peaks outlast the live figures, which a pause of the module's frames
    // blanks: they are waited for, the live figures are not.
    auto shows = [&](const char* name, const QString& text) {
        return WaitUntil([&] { return Label(name)->text() == text; }, 2000);
    };
    Read(300, 20); // 45.38 W
    Read(100, 0);
    EXPECT_TRUE(shows("BenchPeakFwd", "Peak 45.38 W"));
    EXPECT_EQ(Label("BenchPeakRef")->text(), "Peak 2.00 W");

    Click(Label("BenchPeakFwd"));
    EXPECT_EQ(Label("BenchPeakFwd")->text(), "");
    Read(101, 20);
    EXPECT_TRUE(shows("BenchPeakFwd", "Peak 10.32 W"));
    EXPECT_EQ(Label("BenchPeakRef")->text(), "Peak 2.00 W") << "the other direction's peak stays";
}

// dBm beside each direction's watts, for the view the display shows.
TEST(BenchReadouts, DbmFollowsTheWattsShown) {
    QWidget window;
    auto* fwdWatts = new QLabel(&window);
    auto* refWatts = new QLabel(&window);
    auto* bench = new readings::BenchReadouts(QLatin1Char(','), &window);
    auto* column = new QVBoxLayout(&window);
    column->addLayout(bench->WithExtras(fwdWatts, readings::PowerDirection::Forward));
    column->addLayout(bench->WithExtras(refWatts, readings::PowerDirection::Reflected));
    readings::BenchSettings settings;
    settings.DbmFwd = true;
    settings.DbmRef = true;
    bench->Apply(settings);
    const CalibrationRecord cal = WorkedExampleConverted();
    const struct {
        int32_t fwd, ref;
        const char* fwdDbm;
        const char* refDbm;
    } cases[] = {
        {100, 20, "40,1 dBm", "33,0 dBm"},
        {100, 0, "40,1 dBm", "-\u221e dBm"},
        {0, 20, "", ""}, // no forward power: no figures, no dBm
    };
    for (const auto& c : cases) {
        bench->Show(link::ComposeMeterView(c.fwd, c.ref, cal, cal, QLatin1Char(',')));
        EXPECT_EQ(window.findChild<QLabel*>("BenchDbmFwd")->text(), c.fwdDbm) << c.fwd << "/" << c.ref;
        EXPECT_EQ(window.findChild<QLabel*>("BenchDbmRef")->text(), c.refDbm) << c.fwd << "/" << c.ref;
    }
    link::MeterView blank = link::ComposeMeterView(100, 20, cal, cal, QLatin1Char(','));
    link::BlankMeterView(blank);
    bench->Show(blank);
    EXPECT_EQ(window.findChild<QLabel*>("BenchDbmFwd")->text(), "") << "a reset display";
}

// What the setup shows is what it hands back, and it leaves the other bench
// settings as they were.
TEST(AlarmDisplayDialog, HandsBackWhatItWasGiven) {
    readings::BenchSettings given;
    given.HistoryMinutes = 17;
    given.LogFolder = "/tmp/logs";
    given.LogMaxMegabytes = 5;
    const struct {
        bool alarmOn;
        double swr, armWatts;
        int32_t peakHoldMs;
        bool dbmFwd, dbmRef;
    } cases[] = {
        {true, 3.0, 1.0, 0, false, false},       {false, 1.1, 0.0, -1, true, false},
        {true, 10.0, 2500.25, 500, false, true}, {true, 2.75, 0.5, 10000, true, true},
        {true, 4.5, 12.0, 2500, false, false},
    };
    for (const auto& c : cases) {
        given.AlarmOn = c.alarmOn;
        given.AlarmSwr = c.swr;
        given.AlarmArmWatts = c.armWatts;
        given.PeakHoldMs = c.peakHoldMs;
        given.DbmFwd = c.dbmFwd;
        given.DbmRef = c.dbmRef;
        EXPECT_EQ(readings::AlarmDisplayDialog(given).Chosen(), given) << c.swr << " " << c.peakHoldMs;
    }

    readings::AlarmDisplayDialog dialog(given);
    dialog.findChild<QComboBox*>("BenchPeakMode")->setCurrentIndex(1); // held for a time
    dialog.findChild<QDoubleSpinBox*>("BenchPeakSeconds")->setValue(0.5);
    EXPECT_EQ(dialog.Chosen().PeakHoldMs, 500);
}
