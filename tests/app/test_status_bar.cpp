// The main window's status bar: the clock's format, and how long a tooltip
// stays.
#include "app/ToolTipPause.h"
#include "widgets/ClockPane.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace merlow;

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
        EXPECT_EQ(widgets::ClockPane::Text(at, locale).toStdString(), std::string(c.shown)) << c.locale;
    }
}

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
    for (QWidget* w : {static_cast<QWidget*>(tipless), static_cast<QWidget*>(own)}) {
        QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), w->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(w, &help);
    }
    EXPECT_EQ(plain->toolTipDuration(), app::ToolTipPause::kHideMs);
    EXPECT_EQ(own->toolTipDuration(), 2000);
    EXPECT_EQ(app::ToolTipPause::kHideMs, 7000);
    qApp->removeEventFilter(&pause);
}
