#include "link/UMeterLink.h"

#include "link/UMeterFrame.h"

namespace merlow {

char TMeterLink::ReadMeterFrame(int32_t& fwd, int32_t& ref) {
    if (port_.InputCount() < kFrameThreshold) {
        if (NoDataCount > kMaxNoDataPolls)
            return kLinkTimeout;
        ++NoDataCount;
        return kTooFewBytes;
    }
    NoDataCount = 0;
    fwd = 0;
    ref = 0;
    try {
        // Keep only the newest line; a short tail (maybe a whole short frame)
        // stays for the next poll.
        QByteArray line;
        do {
            line = port_.ReadLine(kFrameTerminator);
        } while (port_.InputCount() >= kFrameThreshold);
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
        return outcome;
    }
    outcome.StatusChanged = true;
    return outcome;
}

} // namespace merlow
