#pragma once
// A recording written out again as the rows `merlowctl monitor --csv` would
// have printed, through whichever pair of calibrations is asked for.

#include "link/MeterLink.h"
#include "readings/RawRecording.h"
#include "readings/ReadingCsv.h"

#include <functional>

namespace merlow::readings {

// The rows `merlowctl monitor --csv` would have printed for the recorded
// frames: the recorded time in local time, the status "Vantor data ok".
class CsvReplay {
public:
    CsvReplay(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal) : fwdCal_(fwdCal), refCal_(refCal) {}
    // The row without its line end.
    QByteArray Row(const RawFrame& frame);

private:
    QByteArray TimeText(qint64 msecsSinceEpoch);

    const CalibrationRecord& fwdCal_;
    const CalibrationRecord& refCal_;
    LocalClock clock_;
    qint64 second_ = 0;
    bool secondKnown_ = false;
    QByteArray secondText_;
};

// The CSV header and each frame's row as frames come, lines joined by LF
// (none after the last), handed to `write` some 64 KB at a time: memory stays
// the same however long the recording.
class CsvReplayWriter {
public:
    using Write = std::function<bool(const QByteArray&)>;
    CsvReplayWriter(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal, Write write);
    // False as soon as `write` is.
    bool Add(const RawFrame& frame);
    // What is left; the header at least.
    bool Finish();

private:
    CsvReplay replay_;
    Write write_;
    QByteArray lines_;
};

// All of `frames` so.
bool WriteCsvReplay(const std::vector<RawFrame>& frames, const CalibrationRecord& fwdCal,
                    const CalibrationRecord& refCal, const std::function<bool(const QByteArray&)>& write);

} // namespace merlow::readings
