/*
 * Builds the CSV text of readings: the header, the row and the local time that opens it. CsvRow
 * takes the time ready made, so one LocalClock kept by the caller can serve row after row with the
 * offset it looked up. Neither header nor row ends in a line feed; the caller adds it.
 */
#include "readings/ReadingCsv.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace merlow::readings {

QByteArray CsvHeader(bool withAlarm) {
    QByteArray header = "time,status,fwd_adc,ref_adc,fwd_w,ref_w,swr";
    return withAlarm ? header + ",alarm" : header;
}

QByteArray FloatText(float value) {
    if (!std::isfinite(value))
        return "null";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, result.ptr - buffer);
}

QByteArray CsvRow(const QByteArray& time, const Reading& reading, std::optional<bool> alarm) {
    const link::MeterValues& v = reading.Values;
    QByteArray line = time + ',' + LinkStatusText(reading.Link).toUtf8();
    // Five commas after the status make five empty columns, so the row is as wide as one with a
    // reading.
    if (!reading.DataOk())
        line += ",,,,,";
    else
        line += ',' + QByteArray::number(reading.FwdAdc) + ',' + QByteArray::number(reading.RefAdc) + ',' +
                FloatText(v.FwdWatts) + ',' + FloatText(v.RefWatts) + ',' + FloatText(v.Swr);
    if (alarm)
        line += *alarm ? ",1" : ",0";
    return line;
}

QByteArray LocalClock::Text(qint64 msecsSinceEpoch) {
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC);
    // secsTo drops the milliseconds: with the offset looked up at 10.900 s, 11.800 s still uses it
    // and 11.900 s asks again. A time before checked_ asks again too.
    if (!checked_.isValid() || checked_.secsTo(utc) != 0 || utc < checked_) {
        checked_ = utc;
        offsetSecs_ = utc.toLocalTime().offsetFromUtc();
    }
    const QDateTime local = utc.addSecs(offsetSecs_);
    const QDate date = local.date();
    const QTime time = local.time();
    if (date.year() < 0 || date.year() > 9999)
        return (date.toString(Qt::ISODate) + QLatin1Char('T') + time.toString(QStringLiteral("HH:mm:ss.zzz")))
            .toUtf8();
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(), date.month(),
                                date.day(), time.hour(), time.minute(), time.second(), time.msec());
    return QByteArray(text, n);
}

} // namespace merlow::readings
