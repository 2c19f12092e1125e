#include "link/UMeterLink.h"

#include "link/UMeterFrame.h"

namespace merlow {

char TMeterLink::TooFewBytes() {
    if (NoDataCount > kMaxNoDataPolls)
        return kLinkTimeout;
    ++NoDataCount;
    return kTooFewBytes;
}

// Right after opening, the first line is most likely the end of a frame cut
// by the purge: dropped unless it is a whole frame. False when it was
// dropped and too few bytes are left for another line.
bool TMeterLink::FirstLineAfterOpening(QByteArray& line, QDeadlineTimer deadline) {
    skipCutLine_ = false;
    line = port_.ReadBoundedLine(kFrameTerminator, kMaxFrameLine, deadline);
    int32_t fwd = 0, ref = 0;
    if (ParseMeterLine(line, fwd, ref))
        return true;
    line.clear();
    return port_.InputCount() >= kFrameThreshold;
}

char TMeterLink::ReadMeterFrame(int32_t& fwd, int32_t& ref) {
    if (port_.InputCount() < kFrameThreshold)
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
        while (line.isEmpty() || (!deadline.hasExpired() && port_.InputCount() >= kFrameThreshold))
            line = port_.ReadBoundedLine(kFrameTerminator, kMaxFrameLine, deadline);
        return ParseMeterLine(line, fwd, ref) ? kFrameRead : kBadFrame;
    } catch (const SerialPortError&) {
        return kLinkTimeout;
    }
}

PollOutcome TMeterLink::Poll(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal,
                             QChar decimalSeparator) {
    PollOutcome outcome;
    outcome.Result = ReadMeterFrame(FwdAdc, RefAdc);
    outcome.View = ComposeMeterView(FwdAdc, RefAdc, fwdCal, refCal, decimalSeparator);
    NoValidData = false;
    switch (outcome.Result) {
    case kFrameRead:
        StatusText = kStatusDataOk;
        IntervalMs = FastPollMs;
        break;
    case kBadFrame:
        StatusText = kStatusDataError;
        port_.PurgeInput();
        BlankMeterView(outcome.View);
        NoValidData = true;
        IntervalMs = SlowPollMs;
        break;
    case kLinkTimeout:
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

PollOutcome TMeterLink::PortLost() {
    // As a port error while reading a line: the counts are gone too, so a
    // poll that finds too few bytes after a reopen shows no old reading.
    FwdAdc = 0;
    RefAdc = 0;
    NoValidData = true;
    IntervalMs = SlowPollMs;
    StatusText = kStatusPortLost;
    PollOutcome outcome;
    outcome.Result = kPortLost;
    BlankMeterView(outcome.View);
    outcome.StatusChanged = true;
    outcome.Status = StatusText;
    return WithState(outcome);
}

PollOutcome TMeterLink::WithState(PollOutcome outcome) const {
    outcome.FwdAdc = FwdAdc;
    outcome.RefAdc = RefAdc;
    outcome.NoValidData = NoValidData;
    return outcome;
}

} // namespace merlow
