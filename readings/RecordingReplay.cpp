#include "readings/RecordingReplay.h"

namespace merlow::readings {

// Only the counts, the watts and the SWR reach a row: the bars are left
// unmade, and no text but the row's.
QByteArray CsvReplay::Row(const RawFrame& frame) {
    Reading reading;
    reading.Result = link::PollResult::FrameRead;
    reading.Link = LinkState::DataOk;
    reading.Blank = false;
    reading.FwdAdc = frame.Fwd;
    reading.RefAdc = frame.Ref;
    reading.AtMs = frame.TimeMs;
    reading.Values.FwdWatts = link::CountToWatts(frame.Fwd, fwdCal_.Table);
    reading.Values.RefWatts = link::CountToWatts(frame.Ref, refCal_.Table);
    reading.Values.Swr = link::ComputeSwr(reading.Values.FwdWatts, reading.Values.RefWatts);
    return CsvRow(TimeText(frame.TimeMs), reading);
}

// The local time's text up to the second changes once a second: it is put
// together once for each second, the milliseconds after it for each row.
QByteArray CsvReplay::TimeText(qint64 msecsSinceEpoch) {
    const qint64 second = msecsSinceEpoch >= 0 ? msecsSinceEpoch / 1000 : -((-msecsSinceEpoch + 999) / 1000);
    if (!secondKnown_ || second != second_) {
        secondText_ = clock_.Text(second * 1000);
        secondText_.chop(3);
        second_ = second;
        secondKnown_ = true;
    }
    const int ms = static_cast<int>(msecsSinceEpoch - second * 1000);
    QByteArray text = secondText_;
    text += static_cast<char>('0' + ms / 100);
    text += static_cast<char>('0' + ms / 10 % 10);
    text += static_cast<char>('0' + ms % 10);
    return text;
}

namespace {
constexpr qsizetype kChunk = 64 * 1024;
}

CsvReplayWriter::CsvReplayWriter(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal, Write write)
    : replay_(fwdCal, refCal), write_(std::move(write)), lines_(CsvHeader(false)) {
    lines_.reserve(kChunk + 256);
}

bool CsvReplayWriter::Add(const RawFrame& frame) {
    if (lines_.size() >= kChunk) {
        if (!write_(lines_))
            return false;
        lines_.truncate(0); // the buffer stays for the next chunk
    } else {
        lines_ += '\n';
    }
    lines_ += replay_.Row(frame);
    return true;
}

bool CsvReplayWriter::Finish() { return write_(lines_); }

bool WriteCsvReplay(const std::vector<RawFrame>& frames, const CalibrationRecord& fwdCal,
                    const CalibrationRecord& refCal, const std::function<bool(const QByteArray&)>& write) {
    CsvReplayWriter writer(fwdCal, refCal, write);
    for (const RawFrame& frame : frames)
        if (!writer.Add(frame))
            return false;
    return writer.Finish();
}

} // namespace merlow::readings
