// The history graph through its window, with a pseudo-terminal as the
// module: opened from the View menu, filled by the readings, paused, zoomed,
// exported, and still while hidden.
#include "app/MainWindow.h"
#include "base/ProgramFolders.h"
#include "config/ProgramSettings.h"
#include "link/PowerDisplay.h"
#include "readings/HistoryChartView.h"
#include "readings/HistoryWindow.h"
#include "readings/ReadingCsv.h"
#include "tests/support/PtyPair.h"
#include "tests/support/UiHelpers.h"
#include "widgets/LedCounter.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtCharts/QChartView>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

#include <memory>

using namespace merlow;
using namespace merlow::app;
using namespace merlow::config;
using merlow::readings::FloatText;
using merlow::readings::HistoryWindow;

namespace {

// Each test drives a real main window through the pseudo-terminal. Reading() sends a frame and
// waits until the main window has taken it; the history window then draws from the history on its
// own redraw timing, which is why tests wait for Shows() after a reading. Expected() gives the
// values to compare with. The window is declared after the terminal, so it is destroyed first and
// never outlives the port it reads.
struct HistoryWindowTest : testing::Test, UiFixture {
    PtyPair pty;
    std::unique_ptr<MainWindow> main;

    // The settings are stored before the main window is built, so that it starts with this port,
    // these calibration files and a span of 7 minutes. Several tests count on that span.
    void SetUp() override {
        ChangeStoredSettings([&](ProgramSettings& s) {
            s.comport = pty.SlavePath();
            s.fwdcalfile = DataFolder() + "Caldata/Dalmo_default.fwd";
            s.refcalfile = DataFolder() + "Caldata/Dalmo_default.ref";
            s.Bench.HistoryMinutes = 7;
        });
        main = std::make_unique<MainWindow>(Store(), Boxes());
        main->show();
        ASSERT_TRUE(WaitUntil([&] { return main->Serial().PortOpen(); }, 3000));
    }
    void TearDown() override { main->close(); }

    // The module sends one reading; back once the main window has taken it.
    void Reading(int fwd, int ref) {
        // Reading(600, 100) sends "$$F600R100\r" twice in one go.
        const QByteArray frame = "$$F" + QByteArray::number(fwd) + "R" + QByteArray::number(ref) + "\r";
        pty.Send(frame + frame);
        // A reading equal to the current one meets this condition at once, so only a changed pair
        // of values proves that a new frame arrived. A failed assertion here leaves this helper,
        // not the calling test.
        ASSERT_TRUE(WaitUntil([&] { return main->FwdAdc() == fwd && main->RefAdc() == ref; }, 3000)) << fwd;
    }
    // Uses the main window's own calibrations, so the tests compare the graph with the program's
    // conversion and need no watt figures written into them.
    link::MeterView Expected(int fwd, int ref) const {
        return link::ComposeMeterView(fwd, ref, main->ForwardCalibration(), main->ReflectedCalibration(), QLatin1Char('.'));
    }

    HistoryWindow* Open() {
        // The menu action also brings back a window that was hidden, so tests call this a second
        // time to show it again.
        main->findChild<QAction*>("Menu_History")->trigger();
        auto* window = main->findChild<HistoryWindow*>();
        EXPECT_TRUE(window && window->isVisible());
        return window;
    }
    static QChartView* View(HistoryWindow* w) { return w->findChild<QChartView*>("HistoryChart"); }
    // The cast and the index rely on the order of the series in the chart: 0 is forward, 1
    // reflected and 2 SWR. The first test checks that order by name.
    static QLineSeries* Line(HistoryWindow* w, int n) {
        return static_cast<QLineSeries*>(View(w)->chart()->series().at(n));
    }
    // The newest point of forward, reflected and SWR, or 0 for an empty line.
    static std::array<double, 3> Newest(HistoryWindow* w) {
        std::array<double, 3> y{};
        for (int n = 0; n < 3; ++n)
            if (Line(w, n)->count() > 0)
                y[n] = Line(w, n)->at(Line(w, n)->count() - 1).y();
        return y;
    }
    // All three values must match exactly, with no tolerance, so the points have to carry the
    // unrounded numbers of the view.
    static bool Shows(HistoryWindow* w, const link::MeterView& v) {
        return Newest(w) == std::array<double, 3>{v.FwdWatts, v.RefWatts, v.Swr};
    }
    static std::pair<QDateTime, QDateTime> TimeRange(HistoryWindow* w) {
        auto* axis = static_cast<QDateTimeAxis*>(View(w)->chart()->axes(Qt::Horizontal).at(0));
        return {axis->min(), axis->max()};
    }
    // A share of 0 is the left edge of the plot and 1 the right edge, at half its height. The
    // point goes from chart to scene to view coordinates, which are those that mouse events to the
    // viewport use.
    static QPoint PlotPoint(HistoryWindow* w, double share) {
        QChart* chart = View(w)->chart();
        const QRectF plot = chart->plotArea();
        return View(w)->mapFromScene(chart->mapToScene(QPointF(plot.left() + share * plot.width(), plot.center().y())));
    }
    // Where the newest point of the forward line is drawn.
    static QPoint NewestPoint(HistoryWindow* w) {
        // The line must hold at least one point. The result is valid for the current zoom only, so
        // it has to be asked for again after the axis changes.
        QChart* chart = View(w)->chart();
        const QPointF at = chart->mapToPosition(Line(w, 0)->at(Line(w, 0)->count() - 1), Line(w, 0));
        return View(w)->mapFromScene(chart->mapToScene(at));
    }
    static void Click(HistoryWindow* w, const char* button) { w->findChild<QPushButton*>(button)->click(); }
};

} // namespace

TEST_F(HistoryWindowTest, DrawsTheReadingsOfBeforeItWasOpenedAndFollowsNewOnes) {
    Reading(600, 100); // the history fills with no window to show it
    HistoryWindow* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "History");
    EXPECT_EQ(Line(w, 0)->name(), "Forward W");
    EXPECT_EQ(Line(w, 1)->name(), "Reflected W");
    EXPECT_EQ(Line(w, 2)->name(), "SWR");
    const link::MeterView first = Expected(600, 100);
    // An empty line counts as 0 in Newest(), so a reflected power of 0 could not be told from a
    // line that was never filled.
    ASSERT_GT(first.RefWatts, 0);
    EXPECT_TRUE(WaitUntil([&] { return Shows(w, first); }, 3000));
    EXPECT_NE(Line(w, 2)->attachedAxes(), Line(w, 0)->attachedAxes()) << "SWR on an axis of its own";

    Reading(900, 40);
    const link::MeterView second = Expected(900, 40);
    EXPECT_TRUE(WaitUntil([&] { return Shows(w, second); }, 3000));
    // The time axis spans the history's minutes and ends at the newest poll
    // (which may be the time-out that followed the reading).
    const auto [from, to] = TimeRange(w);
    // The stored 7 minutes make 420000 ms between the ends of the axis.
    EXPECT_EQ(from.msecsTo(to), 7 * 60 * 1000);
    // The points carry their time as milliseconds since the epoch, the unit a date-time axis works
    // in, so they compare directly with the end of the axis.
    const qint64 newest = qint64(Line(w, 0)->at(Line(w, 0)->count() - 1).x());
    EXPECT_GE(to.toMSecsSinceEpoch(), newest);
    EXPECT_LT(to.toMSecsSinceEpoch() - newest, 2000);
}

TEST_F(HistoryWindowTest, PausedItKeepsWhatItShowedUntilResumed) {
    HistoryWindow* w = Open();
    Reading(600, 100);
    ASSERT_TRUE(WaitUntil([&] { return Shows(w, Expected(600, 100)); }, 3000));
    Click(w, "HistoryPause");
    EXPECT_EQ(w->findChild<QPushButton*>("HistoryPause")->text(), "Resume");
    Reading(900, 40);
    // The condition is never true, so this simply lets three redraw periods pass. Without the
    // pause the next check would succeed even if pausing did nothing, because no redraw would have
    // been due yet.
    WaitUntil([] { return false; }, 3 * HistoryWindow::kRedrawMs);
    EXPECT_TRUE(Shows(w, Expected(600, 100)));

    // What was held when paused is what goes out.
    QString csvPath = Dir.filePath("paused.csv");
    // The answer is prepared before the click, because the click asks for the file name and writes
    // the file before it returns.
    AnswerNextFileDialog(csvPath);
    Click(w, "HistoryExportCsv");
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray rows = csv.readAll();
    // The text looked for is the valid mark, the forward power and the comma after it. The closing
    // comma keeps a number from matching the start of a longer one.
    EXPECT_TRUE(rows.contains(",1," + FloatText(Expected(600, 100).FwdWatts) + ','));
    EXPECT_FALSE(rows.contains(",1," + FloatText(Expected(900, 40).FwdWatts) + ','));

    // The same button resumes. The reading that came during the pause was kept in the history, so
    // it appears now without being sent again.
    Click(w, "HistoryPause");
    EXPECT_TRUE(WaitUntil([&] { return Shows(w, Expected(900, 40)); }, 3000));
}

TEST_F(HistoryWindowTest, ExportsTheRowsAndThePictureToTheFilesChosen) {
    HistoryWindow* w = Open();
    Reading(600, 100);
    Reading(900, 40);
    ASSERT_TRUE(WaitUntil([&] { return Shows(w, Expected(900, 40)); }, 3000));
    QStringList asked;
    // The filter is filled in while the click runs the dialog, so it is read only after Click()
    // returns. The filters gather in the order of the exports.
    const auto exportTo = [&](const QString& path, const char* button) {
        QString filter;
        AnswerNextFileDialog(path, &filter);
        Click(w, button);
        asked << filter;
    };

    QString answer = Dir.filePath("history.csv");
    exportTo(answer, "HistoryExportCsv");
    QFile csv(answer);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Collects what follows ",1," in each valid row and drops a row equal to the one before it.
    // The row "t,1,a,b,c" gives "a,b,c". Rows of polls without a reading, and the empty piece
    // after a last line break, have no such mark and are passed over.
    QList<QByteArray> valid;
    const QList<QByteArray> lines = csv.readAll().split('\n');
    EXPECT_EQ(lines.first(), "time,valid,fwd_w,ref_w,swr");
    // A frame sent may be read by one poll or two.
    for (const QByteArray& line : lines)
        if (line.contains(",1,") && (valid.isEmpty() || valid.last() != line.mid(line.indexOf(",1,") + 3)))
            valid << line.mid(line.indexOf(",1,") + 3);
    auto values = [](const link::MeterView& v) {
        return FloatText(v.FwdWatts) + ',' + FloatText(v.RefWatts) + ',' + FloatText(v.Swr);
    };
    // Compares the whole list, so a missing, extra or misplaced reading fails as well as a wrong
    // number.
    EXPECT_EQ(valid, (QList<QByteArray>{values(Expected(600, 100)), values(Expected(900, 40))}));

    answer = Dir.filePath("history.png");
    exportTo(answer, "HistoryExportPng");
    const QImage picture(answer);
    // The picture is as large as the view in device pixels: a view of 800 by 400 at a ratio of 2
    // must give 1600 by 800. A file that was not written loads as an empty image and fails here
    // too.
    EXPECT_EQ(picture.size(), View(w)->size() * View(w)->devicePixelRatio());
    EXPECT_EQ(asked, (QStringList{"CSV files (*.csv)", "PNG pictures (*.png)"}));

    // A dialog cancelled writes nothing; a file that cannot be written is said.
    exportTo({}, "HistoryExportCsv");
    // Covers the two successful exports above as well: neither of them may have raised a message.
    EXPECT_TRUE(Messages.isEmpty());
    // On Linux this device can be opened, but each write to it fails as if the disk were full. The
    // error therefore shows up while writing, not on opening.
    answer = QStringLiteral("/dev/full");
    exportTo(answer, "HistoryExportCsv");
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().startsWith("Cannot write " + answer)) << Messages.first().toStdString();
}

TEST_F(HistoryWindowTest, HiddenItDrawsNothingWhileTheHistoryFills) {
    HistoryWindow* w = Open();
    Reading(600, 100);
    ASSERT_TRUE(WaitUntil([&] { return Shows(w, Expected(600, 100)); }, 3000));
    w->hide();
    // Counted after hiding, so that redraws made while the window was visible do not matter.
    const int redraws = w->Redraws();
    Reading(900, 40);
    Reading(700, 70);
    WaitUntil([] { return false; }, 4 * HistoryWindow::kRedrawMs); // more than a pixel column's time

    EXPECT_EQ(w->Redraws(), redraws);
    EXPECT_TRUE(Shows(w, Expected(600, 100)));

    // Showing the window must draw the newest of the two readings before Open() returns, since the
    // check below does not wait.
    Open();
    EXPECT_TRUE(Shows(w, Expected(700, 70))) << "drawn at once on showing";
}

TEST_F(HistoryWindowTest, TheMouseZoomsPansAndReadsOff) {
    HistoryWindow* w = Open();
    Reading(600, 100);
    ASSERT_TRUE(WaitUntil([&] { return Shows(w, Expected(600, 100)); }, 3000));
    QWidget* port = View(w)->viewport();
    const qint64 span = 7 * 60 * 1000;
    auto spanShown = [&] {
        const auto [from, to] = TimeRange(w);
        return from.msecsTo(to);
    };

    // Two notches in around the right edge: the newest reading stays in view.
    const QPoint right = PlotPoint(w, 1.0) - QPoint(1, 0);
    // One wheel notch is 120 units, so 240 is two notches.
    QWheelEvent wheel(right, port->mapToGlobal(right), {}, {0, 240}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(port, &wheel);
    // Each notch divides the span by 1.2, and 1.2 times 1.2 is 1.44. The 420000 ms shrink to about
    // 291667 ms, with 4200 ms of tolerance for rounding to pixels.
    EXPECT_NEAR(double(spanShown()), span / 1.44, span * 0.01);

    // The readout names the reading under the pointer.
    const QPoint reading = NewestPoint(w);
    QMouseEvent hover(QEvent::MouseMove, reading, port->mapToGlobal(reading), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    // The event is handled before sendEvent returns, so the readout can be read straight away.
    QCoreApplication::sendEvent(port, &hover);
    const QString readout = w->findChild<QLabel*>("HistoryReadout")->text();
    EXPECT_TRUE(readout.contains("Forward " + QString::number(Expected(600, 100).FwdWatts, 'f', 2)
                                                  .replace('.', link::UserDecimalSeparator())))
        << readout.toStdString();

    // Dragged to the right by half the plot: half a span earlier.
    const auto [fromBefore, toBefore] = TimeRange(w);
    // From the middle to the right edge is half the width of the plot, which stands for half the
    // span shown.
    const QPoint middle = PlotPoint(w, 0.5);
    const QPoint farther = PlotPoint(w, 1.0);
    QMouseEvent press(QEvent::MouseButtonPress, middle, port->mapToGlobal(middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // For a move, the button that caused the event is none, while the buttons held include the
    // left one. That second value is what makes it a drag and not a hover.
    QMouseEvent drag(QEvent::MouseMove, farther, port->mapToGlobal(farther), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, farther, port->mapToGlobal(farther), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    for (QMouseEvent* e : {&press, &drag, &release})
        QCoreApplication::sendEvent(port, e);
    const auto [fromAfter, toAfter] = TimeRange(w);
    // The difference is positive when the axis now ends earlier than before. With about 291667 ms
    // shown, the shift should be near 145833 ms.
    EXPECT_NEAR(double(toAfter.msecsTo(toBefore)), spanShown() / 2.0, spanShown() * 0.02);
    // Panning moves both ends by the same amount, so the span must be equal to the millisecond.
    EXPECT_EQ(fromAfter.msecsTo(toAfter), fromBefore.msecsTo(toBefore));

    // Undoes the zoom and the shift together, back to the full 420000 ms.
    Click(w, "HistoryReset");
    EXPECT_EQ(spanShown(), span);
}

TEST_F(HistoryWindowTest, TheSpanChosenIsKeptInTheSettings) {
    HistoryWindow* w = Open();
    auto* minutes = w->findChild<QSpinBox*>("HistoryMinutes");
    EXPECT_EQ(minutes->value(), 7) << "as stored";
    EXPECT_EQ(minutes->minimum(), 1);
    EXPECT_EQ(minutes->maximum(), 60);
    // The new span must reach both the settings in memory and the stored ones at once, without
    // closing the window.
    minutes->setValue(3);
    EXPECT_EQ(main->Settings().Bench.HistoryMinutes, 3);
    EXPECT_EQ(StoredSettings().Bench.HistoryMinutes, 3);
    Reading(600, 100);
    ASSERT_TRUE(WaitUntil([&] { return Shows(w, Expected(600, 100)); }, 3000));
    const auto [from, to] = TimeRange(w);
    EXPECT_EQ(from.msecsTo(to), 3 * 60 * 1000);
}

// Closed, the window's place is stored; opened in the next run, it comes
// back there.
TEST_F(HistoryWindowTest, TheWindowComesBackWhereItWasLeft) {
    HistoryWindow* w = Open();
    w->resize(640, 360);
    w->move(40, 30);
    w->close();
    EXPECT_EQ(main->Settings().Bench.HistoryPlace, QRect(40, 30, 640, 360));
    EXPECT_EQ(StoredSettings().Bench.HistoryPlace, QRect(40, 30, 640, 360));

    // The first main window is destroyed before the second is built; assigning directly would have
    // both alive for a moment. The history window goes with it, so the old pointer must not be
    // used until Open() sets it again.
    main.reset();
    main = std::make_unique<MainWindow>(Store(), Boxes());
    main->show();
    w = Open();
    EXPECT_EQ(w->pos(), QPoint(40, 30));
    EXPECT_EQ(w->size(), QSize(640, 360));
    // Open when the program ends, it is stored as well.
    w->move(50, 35);
    // The history window is not closed by itself here: closing the main window has to store its
    // place. TearDown() then closes the main window a second time.
    main->close();
    EXPECT_EQ(StoredSettings().Bench.HistoryPlace, QRect(50, 35, 640, 360));
}

// A near-total reflection: the SWR axis stays readable, the peak is a number.
TEST_F(HistoryWindowTest, ANearTotalReflectionCapsTheSwrAxisAndGivesThePeak) {
    HistoryWindow* w = Open();
    auto* peak = w->findChild<QLabel*>("HistorySwrPeak");
    ASSERT_NE(peak, nullptr);
    // The chart has more than one vertical axis, so the one wanted is asked for through the SWR
    // line attached to it.
    auto* swrAxis = static_cast<QValueAxis*>(View(w)->chart()->axes(Qt::Vertical, Line(w, 2)).at(0));
    Reading(600, 100);
    ASSERT_TRUE(WaitUntil([&] { return Shows(w, Expected(600, 100)); }, 3000));
    EXPECT_FALSE(peak->isVisible());
    EXPECT_LE(swrAxis->max(), HistoryWindow::kSwrAxisTop);

    const link::MeterView far = Expected(400, 700);
    // Checks the premise: with a smaller SWR the axis would have no need to be capped and the test
    // would prove nothing.
    ASSERT_GT(far.Swr, HistoryWindow::kSwrAxisTop);
    Reading(400, 700);
    // The line still holds the full SWR, since Shows() compares it with the uncapped value. Only
    // the axis is limited.
    ASSERT_TRUE(WaitUntil([&] { return Shows(w, far); }, 3000));
    EXPECT_EQ(swrAxis->max(), HistoryWindow::kSwrAxisTop);
    EXPECT_TRUE(peak->isVisible());
    EXPECT_EQ(peak->text(), QStringLiteral("SWR peak %1, above the scale")
                                .arg(QString::number(double(far.Swr), 'f', 2)
                                         .replace(QLatin1Char('.'), link::UserDecimalSeparator())));
}

// A stretch without readings is a band the lines stop at, not a ramp.
TEST_F(HistoryWindowTest, WhereNoReadingCameTheLinesBreak) {
    HistoryWindow* w = Open();
    // With the shortest span, the silence takes up as much of the plot's width as possible, so its
    // middle lies well away from both ends.
    w->findChild<QSpinBox*>("HistoryMinutes")->setValue(1);
    Reading(600, 100);
    ASSERT_TRUE(WaitUntil([&] { return main->NoValidData(); }, 5000)) << "the module falls silent";
    // The same values as before the silence. A line drawn across the gap would be level and pass
    // exactly through the point examined below.
    Reading(600, 100);
    auto* view = static_cast<readings::HistoryChartView*>(View(w));
    ASSERT_TRUE(WaitUntil([&] { return !view->Gaps().isEmpty(); }, 3000));
    // The ends of the gap are times on the horizontal axis, so their mean is the time halfway
    // through the silence.
    const auto [from, to] = view->Gaps().back();
    QChart* chart = view->chart();
    const double y = Expected(600, 100).FwdWatts;
    const QPoint middle = view->mapFromScene(chart->mapToScene(chart->mapToPosition(QPointF((from + to) / 2, y), Line(w, 0))));
    // Draws the viewport into an image, so the check looks at the pixels and not at the data of
    // the series.
    const QImage image = view->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(middle), readings::HistoryChartView::kGapColour)
        << "the forward line does not cross it";
}
