#pragma once
// One reading as a CSV row: the columns `merlowctl monitor --csv` prints,
// which the window's log and a replay write alike.

#include "readings/Reading.h"

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace merlow::readings {

// "time,status,fwd_adc,ref_adc,fwd_w,ref_w,swr", and ",alarm" when asked.
QByteArray CsvHeader(bool withAlarm);

// While the link's state is not "Vantor data ok" there is no reading: the
// count, watts and SWR columns stay empty rather than repeat the last one.
// The alarm column, when given, is 0 or 1.
QByteArray CsvRow(const QByteArray& time, const Reading& reading, std::optional<bool> alarm = {});

// Shortest text that reads back as the same float; "null" when not finite.
QByteArray FloatText(float value);

// A poll's local time as ISO text with milliseconds. Asking the system for
// the local time reads the time zone file's state each time; at 60 lines a
// second the offset from UTC is looked up again only once a second, and the
// text is put together here rather than through the locale's formatter.
class LocalClock {
public:
    QByteArray Text(qint64 msecsSinceEpoch);

private:
    QDateTime checked_;
    int offsetSecs_ = 0;
};

} // namespace merlow::readings
