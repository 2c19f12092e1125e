#include "widgets/ClockPane.h"

#include <QRegularExpression>

namespace merlow::widgets {
namespace {

// The locale's short time format without its seconds and what leads to them
// ("HH:mm:ss" gives "HH:mm", "h:mm:ss AP" gives "h:mm AP").
QString MinutesFormat(const QLocale& locale) {
    static const QRegularExpression seconds(QStringLiteral("[^A-Za-z']*s+"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

} // namespace

ClockPane::ClockPane(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    // Wide enough for the locale's longest date and time.
    const QDateTime widest(QDate(2000, 12, 28), QTime(23, 58));
    setMinimumWidth(fontMetrics().horizontalAdvance(Text(widest, QLocale())) + 12);
    connect(&timer_, &QTimer::timeout, this, &ClockPane::Tick);
    timer_.start(1000);
    Tick();
}

QString ClockPane::Text(const QDateTime& at, const QLocale& locale) {
    return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(at.time(), MinutesFormat(locale));
}

void ClockPane::Tick() { setText(Text(QDateTime::currentDateTime(), QLocale())); }

} // namespace merlow::widgets
