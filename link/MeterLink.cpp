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

PollOutcome MeterLink::Poll(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal,
                             QChar decimalSeparator) {
    PollOutcome outcome;
    outcome.Result = ReadMeterFrame(FwdAdc, RefAdc);
    outcome.View = ComposeMeterView(FwdAdc, RefAdc, fwdCal, refCal, decimalSeparator);
    NoValidData = false;
    switch (outcome.Result) {
    case PollResult::FrameRead:
        StatusText = kStatusDataOk;
        IntervalMs = FastPollMs;
        break;
    case PollResult::BadFrame:
        StatusText = kStatusDataError;
        port_.PurgeInput();
        BlankMeterView(outcome.View);
        NoValidData = true;
        IntervalMs = SlowPollMs;
        break;
    case PollResult::LinkTimeout:
        StatusText = kStatusTimeout;
        IntervalMs = SlowPollMs;
        BlankMeterView(outcome.View);
        NoValidData = true;
        break;
    default:
        outcome.Status = StatusText;
        return WithState(outcome);
    }
    outcome.StatusChanged = true;
    outcome.Status = StatusText;
    return WithState(outcome);
}

PollOutcome MeterLink::PortLost() {
    IntervalMs = SlowPollMs;
    return WithoutPort(kStatusPortLost);
}

PollOutcome MeterLink::PortNotOpened() { return WithoutPort(kStatusPortInvalid); }

// As a port error while reading a line: the counts are gone too, so a poll
// that finds too few bytes after a reopen shows no old reading.
PollOutcome MeterLink::WithoutPort(const QString& status) {
    FwdAdc = 0;
    RefAdc = 0;
    NoValidData = true;
    StatusText = status;
    PollOutcome outcome;
    outcome.Result = PollResult::PortLost;
    BlankMeterView(outcome.View);
    outcome.StatusChanged = true;
    outcome.Status = StatusText;
    return WithState(outcome);
}

PollOutcome MeterLink::WithState(PollOutcome outcome) const {
    outcome.FwdAdc = FwdAdc;
    outcome.RefAdc = RefAdc;
    outcome.NoValidData = NoValidData;
    return outcome;
}

} // namespace merlow::link
