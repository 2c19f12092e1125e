#include "link/MeterLink.h"

#include "link/MeterFrame.h"

namespace merlow::link {

char PollResultCode(PollResult result) {
    switch (result) {
    case PollResult::FrameRead:
        return 'K';
    case PollResult::TooFewBytes:
        return 'N';
    case PollResult::BadFrame:
        return 'D';
    case PollResult::LinkTimeout:
        return 'T';
    case PollResult::PortLost:
    case PollResult::PortNotOpened:
        return 'P';
    }
    return '?';
}

PollResult MeterLink::TooFewBytes() {
    if (NoDataCount > kMaxNoDataPolls)
        return PollResult::LinkTimeout;
    ++NoDataCount;
    return PollResult::TooFewBytes;
}

// Right after opening, the first line is most likely the end of a frame cut
// by the purge: dropped unless it is a whole frame. False when it was
// dropped and too few bytes are left for another line.
bool MeterLink::FirstLineAfterOpening(QByteArray& line, QDeadlineTimer deadline) {
    skipCutLine_ = false;
    line = port_.ReadBoundedLine(kFrameTerminator, kMaxFrameLine, deadline);
    int32_t fwd = 0, ref = 0;
    if (ParseMeterLine(line, fwd, ref))
        return true;
    line.clear();
    return port_.InputHolds(kFrameThreshold);
}

PollResult MeterLink::ReadMeterFrame(int32_t& fwd, int32_t& ref) {
    if (!port_.InputHolds(kFrameThreshold))
        return TooFewBytes();
    // One deadline for the whole read: bytes that trickle in keep no poll
    // reading for longer than a single read may wait.
    const QDeadlineTimer deadline(port_.ReadTimeout());
    QByteArray line;
    try {
        if (skipCutLine_ && !FirstLineAfterOpening(line, deadline))
            return TooFewBytes();
    } catch (const SerialPortError&) {
        line.clear();
    }
    NoDataCount = 0;
    fwd = 0;
    ref = 0;
    try {
        // Keep only the newest line; a short tail (maybe a whole short frame)
        // stays for the next poll.
        while (line.isEmpty() || (!deadline.hasExpired() && port_.InputHolds(kFrameThreshold)))
            line = port_.ReadBoundedLine(kFrameTerminator, kMaxFrameLine, deadline);
        return ParseMeterLine(line, fwd, ref) ? PollResult::FrameRead : PollResult::BadFrame;
    } catch (const SerialPortError&) {
        return PollResult::LinkTimeout;
    }
}

PollOutcome MeterLink::Poll() {
    const PollResult result = ReadMeterFrame(FwdAdc, RefAdc);
    switch (result) {
    case PollResult::FrameRead:
        IntervalMs = FastPollMs;
        break;
    case PollResult::BadFrame:
        port_.PurgeInput();
        IntervalMs = SlowPollMs;
        break;
    case PollResult::LinkTimeout:
        IntervalMs = SlowPollMs;
        break;
    default:
        break;
    }
    return WithCounts(result);
}

PollOutcome MeterLink::PortLost() {
    IntervalMs = SlowPollMs;
    return WithoutPort(PollResult::PortLost);
}

PollOutcome MeterLink::PortNotOpened() { return WithoutPort(PollResult::PortNotOpened); }

// As a port error while reading a line: the counts are gone too, so a poll
// that finds too few bytes after a reopen shows no old reading.
PollOutcome MeterLink::WithoutPort(PollResult result) {
    FwdAdc = 0;
    RefAdc = 0;
    return WithCounts(result);
}

PollOutcome MeterLink::WithCounts(PollResult result) const {
    PollOutcome outcome;
    outcome.Result = result;
    outcome.FwdAdc = FwdAdc;
    outcome.RefAdc = RefAdc;
    return outcome;
}

} // namespace merlow::link
