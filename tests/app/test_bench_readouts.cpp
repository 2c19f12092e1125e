// The main window's SWR alarm, peak hold and dBm, driven by a pseudo-terminal
// as the module.
#include "app/MainWindow.h"
#include "config/ProgramSettings.h"
#include "readings/AlarmDisplayDialog.h"
#include "readings/AlarmStrip.h"
#include "readings/BenchReadouts.h"
#include "tests/support/PtyPair.h"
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

#include <gtest/gtest.h>

#include <memory>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;

namespace {

// Through the worked example: forward counts 100, 101, 102, 103 read 10.18,
// 10.32, 10.46 and 10.61 W; reflected 20 reads 2 W. With 2 W reflected
// their SWR is 2.59 down to 2.54; with reflected 0 it is 1.
struct BenchWindowTest : testing::Test, UiFixture {
    void SetUp() override {
        ASSERT_TRUE(WriteCalibrationFile(Dir.filePath("w.cal"), WorkedExampleConverted()));
    }
    void Open(const std::function<void(readings::BenchSettings&)>& bench) {
        ChangeStoredSettings([&](ProgramSettings& s) {
            s.comport = pty.SlavePath();
            s.fwdcalfile = s.refcalfile = Dir.filePath("w.cal");
            s.Bench.AlarmSwr = 2.5;
            bench(s.Bench);
        });
        w = std::make_unique<MainWindow>(Boxes());
        w->show();
        ASSERT_TRUE(WaitUntil([&] { return w->serialWorker.PortOpen(); }, 3000));
        QObject::connect(w->findChild<readings::BenchReadouts*>(), &readings::BenchReadouts::AlarmTripped,
                         [this] { ++bells; });
    }
    // One reading: a frame long enough to be read on its own, sent once and
    // waited for until the window has taken it. Successive readings differ.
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
};

} // namespace

TEST_F(BenchWindowTest, TheAlarmTripsAfterThreeHighArmedReadingsInARow) {
    const struct {
        const char* why;
        double armWatts;
        std::vector<std::pair<int, int>> readings;
        bool tripped;
    } cases[] = {
        {"three high readings", 1.0, {{100, 20}, {101, 20}, {102, 20}}, true},
        {"a low one between", 1.0, {{100, 20}, {101, 20}, {101, 0}, {102, 20}, {103, 20}}, false},
        {"below the arming watts", 11.0, {{100, 20}, {101, 20}, {102, 20}, {103, 20}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Open([&](readings::BenchSettings& b) { b.AlarmArmWatts = c.armWatts; });
        for (size_t i = 0; i < c.readings.size(); ++i) {
            Read(c.readings[i].first, c.readings[i].second);
            if (i + 1 < c.readings.size()) {
                EXPECT_FALSE(Strip()->isVisible()) << "after reading " << i + 1;
            }
        }
        EXPECT_EQ(Strip()->isVisible(), c.tripped);
        EXPECT_EQ(bells, c.tripped ? 1 : 0);
        EXPECT_EQ(Colour("RzLabel_swr"), c.tripped ? QColor(Qt::red) : QColor(128, 0, 0));
        EXPECT_EQ(Colour("RzStatusPane_left"), c.tripped ? QColor(Qt::red) : QColor(Qt::black));
        w.reset();
        bells = 0;
    }
}

TEST_F(BenchWindowTest, TheLatchedAlarmShowsItsWorstSwrUntilEscOrAClick) {
    Open([](readings::BenchSettings&) {});
    Read(103, 20);
    Read(100, 20);
    Read(101, 20);
    ASSERT_TRUE(Strip()->isVisible());
    EXPECT_TRUE(Strip()->Text().contains("worst SWR 2.59")) << Strip()->Text().toStdString();
    Read(102, 20);
    Read(101, 0);
    EXPECT_TRUE(Strip()->isVisible()) << "latched while the SWR is low again";
    EXPECT_EQ(bells, 1);

    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(Strip()->isVisible());
    EXPECT_EQ(Colour("RzLabel_swr"), QColor(128, 0, 0));
    EXPECT_EQ(Colour("RzStatusPane_left"), QColor(Qt::black));

    Read(100, 20);
    Read(101, 20);
    Read(102, 20);
    ASSERT_TRUE(Strip()->isVisible()) << "trips again";
    EXPECT_EQ(bells, 2);
    Click(Strip());
    EXPECT_FALSE(Strip()->isVisible());
    Read(103, 20);
    EXPECT_FALSE(Strip()->isVisible()) << "the same high run does not trip again";
}

TEST_F(BenchWindowTest, PeaksAndDbmBesideTheWattsAsSetUp) {
    Open([](readings::BenchSettings&) {});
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

    auto shows = [&](const char* name, const QString& text) {
        return WaitUntil([&] { return Label(name)->text() == text; }, 2000);
    };
    Read(300, 20); // 45.38 W
    Read(100, 0);
    EXPECT_TRUE(shows("RzLabel_Wfwd", "10.18 W"));
    EXPECT_EQ(Label("BenchPeakFwd")->text(), "Peak 45.38 W");
    EXPECT_EQ(Label("BenchPeakRef")->text(), "Peak 2.00 W");
    EXPECT_EQ(Label("BenchDbmFwd")->text(), "40.1 dBm");
    EXPECT_EQ(Label("BenchDbmRef")->text(), "-\u221e dBm");

    Click(Label("BenchPeakFwd"));
    EXPECT_EQ(Label("BenchPeakFwd")->text(), "");
    Read(101, 20);
    EXPECT_TRUE(shows("BenchPeakFwd", "Peak 10.32 W"));
    EXPECT_EQ(Label("BenchPeakRef")->text(), "Peak 2.00 W") << "the other direction's peak stays";
    EXPECT_EQ(Label("BenchDbmRef")->text(), "33.0 dBm");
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
