#pragma once
// The polling state of the link to the module: reads the newest frame, keeps
// the counts, the link status and the poll interval. The main window's timer
// and `merlowctl monitor` drive it alike; it needs no window.

#include "link/UPowerDisplay.h"
#include "link/USerialPort.h"

#include <QString>

#include <cstdint>

namespace merlow {

// Results of one read.
constexpr char kFrameRead = 'K';
constexpr char kTooFewBytes = 'N';
constexpr char kBadFrame = 'D';
constexpr char kLinkTimeout = 'T';

constexpr int kFrameThreshold = 15; // bytes that must wait before a read
constexpr int kMaxNoDataPolls = 20; // polls with too few bytes before 'T'
constexpr int kFastPollMs = 15;
constexpr int kSlowPollMs = 700;

inline const QString kStatusDataOk = QStringLiteral("Vantor data ok");
inline const QString kStatusDataError = QStringLiteral("Vantor data error");
inline const QString kStatusTimeout = QStringLiteral("Vantor data timeout - ? on receive ?");

struct PollOutcome {
    char Result = kTooFewBytes;
    MeterView View;           // what the window shows after this poll
    bool StatusChanged = false; // false after 'N': the status pane stays
};

class TMeterLink {
public:
    explicit TMeterLink(ISerialPort& port) : port_(port) {}

    // Takes the newest complete frame out of the input buffer. Port errors
    // while reading a line give 'T'; an error when first asking for the
    // waiting bytes propagates to the caller.
    char ReadMeterFrame(int32_t& fwd, int32_t& ref);

    // One poll: read, convert, show, and set status and interval. Errors of
    // the first input count or of the purge after 'D' propagate.
    PollOutcome Poll(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal,
                     QChar decimalSeparator);

    int32_t FwdAdc = 0;
    int32_t RefAdc = 0;
    int32_t NoDataCount = 0;
    bool NoValidData = true;
    int IntervalMs = kFastPollMs;
    QString StatusText;

private:
    ISerialPort& port_;
};

} // namespace merlow
