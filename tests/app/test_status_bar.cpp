// The main window's status bar: the clock's format, room for every item,
// and how long a tooltip stays.
#include "app/MainWindow.h"
#include "app/StatusLine.h"
#include "app/ToolTipPause.h"
#include "config/ProgramSettings.h"
#include "link/MeterLink.h"
#include "tests/support/PtyPair.h"
#include "tests/support/UiHelpers.h"
#include "widgets/ClockPane.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

using namespace merlow;

// Day 7 differs from month 3 and 21 lies past noon, so a swapped date order or a lost AM/PM shows
// in the text. The 42 seconds must be gone from each expected string.
TEST(ClockPane, ShortDateAndShortTimeWithoutSeconds) {
    const QDateTime at(QDate(2026, 3, 7), QTime(21, 5, 42));
    const struct {
        const char* locale;
        const char* shown;
    } cases[] = {
        {"C", "7 Mar 2026 21:05"},       // Qt's short time is "HH:mm:ss" here
        {"en_US", "3/7/26 9:05 PM"},
        {"de_DE", "07.03.26 21:05"},
        {"en_GB", "07/03/2026 21:05"},
    };
    for (const auto& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        // The locale is passed in, so the result does not depend on the language the machine runs
        // in.
        EXPECT_EQ(widgets::ClockPane::Text(at, locale).toStdString(), std::string(c.shown)) << c.locale;
    }
}

// The filter sits on the application and so sees a tooltip event before the widget does. A label
// still at Qt's default duration of -1 ends up with kHideMs, while the 2000 set by hand stays.
TEST(ToolTipPause, SevenSecondsUnlessAWidgetSetsItsOwn) {
    app::ToolTipPause pause;
    qApp->installEventFilter(&pause);
    QWidget window;
    auto* plain = new QLabel(QStringLiteral("plain"), &window);
    plain->setToolTip(QStringLiteral("a tip"));
    auto* own = new QLabel(QStringLiteral("own"), &window);
    own->setToolTip(QStringLiteral("a tip of its own time"));
    own->setToolTipDuration(2000);
    auto* tipless = new QLabel(QStringLiteral("tipless"), plain); // its parent shows the tip
    auto* column = new QVBoxLayout(&window);
    column->addWidget(plain);
    column->addWidget(own);
    window.show();
    // The first event goes to tipless, which has no tip, so Qt offers it to the parent next. The
    // duration has to land on plain, the widget whose tip appears.
    for (QWidget* w : {static_cast<QWidget*>(tipless), static_cast<QWidget*>(own)}) {
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), w->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(w, &help);
    }
    EXPECT_EQ(plain->toolTipDuration(), app::ToolTipPause::kHideMs);
    EXPECT_EQ(own->toolTipDuration(), 2000);
    // The comparison with plain would pass for any constant, so the seven seconds are pinned here
    // as a number.
    EXPECT_EQ(app::ToolTipPause::kHideMs, 7000);
    // Later tests share qApp, so the filter comes off again.
    qApp->removeEventFilter(&pause);
}

namespace {

// Members are destroyed in reverse order: the window goes before the module whose device it has
// open, and the UiFixture base outlives both.
struct StatusBarTest : testing::Test, UiFixture {
    std::unique_ptr<PtyPair> module; // says nothing: the link times out
    QString portPath;
    std::unique_ptr<app::MainWindow> window;

    // The module's device under a path too long for its pane.
    void Open(bool publishing = true) {
        const QString folder = Dir.filePath(QStringLiteral("a-folder-whose-name-is-too-long-for-the-status-bar"));
        ASSERT_TRUE(QDir().mkpath(folder));
        portPath = folder + QStringLiteral("/tolvex");
        module = std::make_unique<PtyPair>(portPath);
        // The settings are stored before the window is built, because it takes its port and its
        // publishing from the store.
        ChangeStoredSettings([&](config::ProgramSettings& s) {
            s.comport = portPath;
            s.Publish = {QStringLiteral("mqtt://127.0.0.1:1/merlow"), 5, publishing}; // nobody listens there
        });
        window = std::make_unique<app::MainWindow>(Store(), Boxes());
        window->show();
    }
    void StartLog(const QString& path) {
        // The handler is set up before the action is triggered, since the file dialog is modal and
        // holds up trigger() until it closes.
        OnNextModal([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialog->selectFile(path);
                // QFileDialog declares accept() protected; through QDialog it is public, and the
                // virtual call still reaches the file dialog's own version.
                static_cast<QDialog*>(dialog)->accept();
            } else {
                // An unexpected dialog is closed too, or the test would hang in its modal loop.
                modal->close();
            }
        });
        window->findChild<QAction*>("Menu_LogReadings")->trigger();
    }
    // Null when no label has that object name.
    QLabel* Item(const char* name) const { return window->findChild<QLabel*>(name); }
    QStatusBar* Line(const char* name) const { return window->findChild<QStatusBar*>(name); }
};

// Each item that shows lies inside its line and beside the others, not over them.
void ExpectApart(const QStatusBar& line) {
    QList<const QWidget*> shown;
    // Only direct children are taken, because their geometry is in the line's own coordinates and
    // can be compared with its rect() and with each other.
    for (const QWidget* item : line.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!item->isVisible())
            continue;
        const std::string name = item->objectName().toStdString();
        EXPECT_TRUE(line.rect().contains(item->geometry())) << name;
        // Comparing with the items already passed covers each pair once.
        for (const QWidget* other : shown)
            EXPECT_FALSE(item->geometry().intersects(other->geometry())) << name << " over " << other->objectName().toStdString();
        shown << item;
    }
}

// What the item's tooltip says, asked for as the mouse would.
QString TipOf(QLabel* item) {
    // sendEvent() returns after the event is handled, so the tip can be read straight away. The
    // position is given twice, in the label's coordinates and in the screen's.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), item->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(item, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

TEST_F(StatusBarTest, EveryItemHasRoomOfItsOwnAndACutTextIsWholeInItsTip) {
    Open();
    ASSERT_TRUE(WaitUntil([&] { return window->Serial().PortOpen(); }, 3000));
    // Taken before the log starts, so the texts that follow can be shown not to widen the window.
    const QSize before = window->size();
    StartLog(Dir.filePath("a-log-file-with-a-long-name.csv"));
    // Both lines are filled with their long texts before anything is measured; an earlier look
    // would find a layout with room to spare.
    ASSERT_TRUE(WaitUntil([&] { return Item("RzStatusPane_left")->text() == link::kStatusTimeout; }, 5000));
    ASSERT_TRUE(WaitUntil([&] { return Item("PublishState")->text().contains("unreachable"); }, 5000));
    ASSERT_TRUE(Item("LogStatus")->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return Line("BenchStatusLine")->isVisible(); }, 1000));
    // Only the width is compared, as the second line may add height.
    EXPECT_EQ(window->width(), before.width()) << "the window keeps its width whatever the texts";
    for (const char* line : {"RzStatusBar1", "BenchStatusLine"}) {
        SCOPED_TRACE(line);
        ExpectApart(*Line(line));
    }
    EXPECT_TRUE(Item("RzClockStatus1")->width() >= Item("RzClockStatus1")->sizeHint().width()) << "never cut";

    QLabel* port = Item("RzStatusPane_Middle");
    ASSERT_EQ(port->text(), portPath);
    // text() still holds the whole path; the cut, ending in U+2026, is worked out for the width
    // the label has now.
    const QString shown = app::StatusLine::FittedText(*port, port->contentsRect().width());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(TipOf(port), portPath);
    QToolTip::hideText();

    // The clock is the opposite case: fitting its text to its width must give it back unchanged.
    const QString clock = Item("RzClockStatus1")->text();
    EXPECT_EQ(app::StatusLine::FittedText(*Item("RzClockStatus1"), Item("RzClockStatus1")->contentsRect().width()),
              clock);
    // With MERLOW_HOLD set, the window stays up for 30 seconds to be looked at: the condition is
    // never true, so the wait runs to its limit.
    if (qEnvironmentVariableIsSet("MERLOW_HOLD"))
        WaitUntil([] { return false; }, 30000);
}

TEST_F(StatusBarTest, TheLineOfTheLogAndThePublishingShowsWhileOneOfThemDoes) {
    // With publishing off, the log alone decides whether the second line shows.
    Open(false);
    ASSERT_TRUE(WaitUntil([&] { return window->Serial().PortOpen(); }, 3000));
    EXPECT_FALSE(Line("BenchStatusLine")->isVisible()) << "an empty line takes no room";
    const QSize before = window->size();
    StartLog(Dir.filePath("log.csv"));
    ASSERT_TRUE(WaitUntil([&] { return Line("BenchStatusLine")->isVisible(); }, 1000));
    EXPECT_TRUE(WaitUntil([&] { return window->height() > before.height(); }, 1000));
    // The same action starts and stops the log. Stopping is expected to ask for no file, so no
    // dialog handler is set up.
    window->findChild<QAction*>("Menu_LogReadings")->trigger(); // stops the log
    EXPECT_TRUE(WaitUntil([&] { return !Line("BenchStatusLine")->isVisible(); }, 1000));
    // Width and height must both return to their old values. The check waits because the layout
    // may settle only after the line is hidden.
    EXPECT_TRUE(WaitUntil([&] { return window->size() == before; }, 1000));
}
