#include "link/UMeterLink.h"

#include "link/UMeterFrame.h"

namespace merlow {

char TMeterLink::TooFewBytes() {
    if (NoDataCount > kMaxNoDataPolls)
        return kLinkTimeout;
    ++NoDataCount;
    return kTooFewBytes;
}

// True when a frame's worth of bytes still waits after the cut line.
bool TMeterLink::SkipCutLine(QDeadlineTimer deadline) {
    skipCutLine_ = false;
    try {
        port_.ReadBoundedLine(kFrameTerminator, kMaxFrameLine, deadline);
    } catch (const SerialPortError&) {
        return false;
    }
    return port_.InputCount() >= kFrameThreshold;
}

char TMeterLink::ReadMeterFrame(int32_t& fwd, int32_t& ref) {
    if (port_.InputCount() < kFrameThreshold)
        return TooFewBytes();
    // One deadline for the whole read: bytes that trickle in keep no poll
    // reading for longer than a single read may wait.
    const QDeadlineTimer deadline(port_.ReadTimeout());
    if (skipCutLine_ && !SkipCutLine(deadline))
        return TooFewBytes();
    NoDataCount = 0;
    fwd = 0;
    ref = 0;
    try {
        // Keep only the newest line; a short tail (maybe a whole short frame)
        // stays for the next poll.
        QByteArray line;
        do {
            line = port_.ReadBoundedLine(kFrameTerminator, kMaxFrameLine, deadline);
        } while (!deadline.hasExpired() && port_.InputCount() >= kFrameThreshold);
        return ParseMeterLine(line, fwd, ref) ? kFrameRead : kBadFrame;
    } catch (const SerialPortError&) {
        return kLinkTimeout;
    }
}

PollOutcome TMeterLink::Poll(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal,
                             QChar decimalSeparator) {
    PollOutcome outcome;
    outcome.Result = ReadMeterFrame(FwdAdc, RefAdc);
    outcome.View = ShowReading(FwdAdc, RefAdc, fwdCal, refCal, decimalSeparator);
    NoValidData = false;
    switch (outcome.Result) {
    case kFrameRead:
        StatusText = kStatusDataOk;
        IntervalMs = kFastPollMs;
        break;
    case kBadFrame:
        StatusText = kStatusDataError;
        port_.PurgeInput();
        ResetDisplay(outcome.View);
        NoValidData = true;
        IntervalMs = kSlowPollMs;
        break;
    case kLinkTimeout:
        StatusText = kStatusTimeout;
        IntervalMs = kSlowPollMs;
        ResetDisplay(outcome.View);
        NoValidData = true;
        break;
    default:
        outcome.Status = StatusText;
        return outcome;
    }
    outcome.StatusChanged = true;
    outcome.Status = StatusText;
    return outcome;
}

PollOutcome TMeterLink::PortLost() {
    // As a port error while reading a line: the counts are gone too, so a
    // poll that finds too few bytes after a reopen shows no old reading.
    FwdAdc = 0;
    RefAdc = 0;
    NoValidData = true;
    IntervalMs = kSlowPollMs;
    StatusText = kStatusPortLost;
    PollOutcome outcome;
    outcome.Result = kPortLost;
    ResetDisplay(outcome.View);
    outcome.StatusChanged = true;
    outcome.Status = StatusText;
    return outcome;
}

} // namespace merlow
