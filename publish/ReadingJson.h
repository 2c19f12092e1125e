#pragma once
// One reading as the JSON object published on PREFIX/reading: the columns of
// `merlowctl monitor --csv` with the same texts for the same numbers.

#include "readings/Reading.h"

#include <QByteArray>

namespace merlow::publish {

// {"time":…,"status":…,"fwd_adc":…,"ref_adc":…,"fwd_w":…,"ref_w":…,"swr":…,"alarm":…}
// While the link's state is not "Vantor data ok" there is no reading: the
// counts, watts and SWR are null, as the CSV row leaves them empty. "alarm"
// is true while the SWR alarm in force sees a high SWR now (false with no
// alarm on).
QByteArray ReadingJson(const QByteArray& time, const readings::Reading& reading);

} // namespace merlow::publish
