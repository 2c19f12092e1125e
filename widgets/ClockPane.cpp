#include "widgets/ClockPane.h"

#include <QDateTime>
#include <QLocale>

namespace merlow::widgets {

ClockPane::ClockPane(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    // Wide enough for the locale's longest date and time.
    const QLocale locale;
    const QDateTime widest(QDate(2000, 12, 28), QTime(23, 58));
    setMinimumWidth(fontMetrics().horizontalAdvance(locale.toString(widest.date(), QLocale::ShortFormat) +
                                                    QLatin1Char(' ') +
                                                    locale.toString(widest.time(), QLocale::ShortFormat)) +
                    12);
    connect(&timer_, &QTimer::timeout, this, &ClockPane::Tick);
    timer_.start(1000);
    Tick();
}

void ClockPane::Tick() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    setText(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(now.time(), QLocale::ShortFormat));
}

} // namespace merlow::widgets
