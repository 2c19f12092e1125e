#pragma once
// The polling state of the link to the module: reads the newest frame, keeps
// the counts and the poll interval. It hands out only what it read; what the
// counts mean (watts, SWR, the status shown) is made from that elsewhere.

#include "link/SerialPort.h"

#include <QString>

#include <cstdint>

namespace merlow::link {

// Results of one read.
enum class PollResult {
    FrameRead,   // a frame was read
    TooFewBytes, // fewer bytes waiting than a frame needs
    BadFrame,    // the newest line is not a frame
    LinkTimeout, // nothing usable for too many polls, or the line timed out
    PortLost,    // not the reader's: the poller's when the port itself failed
    PortNotOpened, // the poller's: the port chosen did not open
};

// The letter a result is printed as: K, N, D, T or P (either port result).
char PollResultCode(PollResult result);

constexpr int kFrameThreshold = 15; // bytes that must wait before a read
constexpr int kMaxNoDataPolls = 20; // polls with too few bytes before LinkTimeout
constexpr int kFastPollMs = 15;
constexpr int kSlowPollMs = 700;
// The longest line that may be a frame: "$$F", two signed 32-bit counts with
// room for blanks, "R" and CR. A longer line is not read further.
constexpr int kMaxFrameLine = 64;

// The link's state as the main window's status pane says it.
inline const QString kStatusDataOk = QStringLiteral("Vantor data ok");
inline const QString kStatusDataError = QStringLiteral("Vantor data error");
inline const QString kStatusTimeout = QStringLiteral("Vantor data timeout - ? on receive ?");
inline const QString kStatusPortLost = QStringLiteral("Serial port lost - waiting for it");
inline const QString kStatusPortInvalid = QStringLiteral("Invalid serial port selection!");

// What one poll read: the result and the counts in force after it (the last
// frame's after too few bytes, none after a bad line or without a port).
struct PollOutcome {
    PollResult Result = PollResult::TooFewBytes;
    int32_t FwdAdc = 0;
    int32_t RefAdc = 0;
    qint64 PolledAtMs = 0; // when, in milliseconds since 1970 (UTC); set by the poller
};

class MeterLink {
public:
    explicit MeterLink(ISerialPort& port) : port_(port) {}

    // Takes the newest complete frame out of the input buffer. Port errors
    // while reading a line give LinkTimeout; an error when first asking for the
    // waiting bytes propagates to the caller. Reads for no longer than the
    // port's read time-out, and no line longer than a frame can be.
    PollResult ReadMeterFrame(int32_t& fwd, int32_t& ref);

    // The port was just opened and emptied: the first line will most likely
    // be the cut end of a frame, which is skipped rather than shown as a
    // data error.
    void AfterPortOpened() { skipCutLine_ = true; }

    // The port failed: nothing read before stays valid.
    PollOutcome PortLost();
    // The port chosen did not open: as PortLost, but nothing is waited for.
    PollOutcome PortNotOpened();

    // One poll: read, and set the interval. Errors of the first input count
    // or of the purge after BadFrame propagate.
    PollOutcome Poll();

    int32_t FwdAdc = 0;
    int32_t RefAdc = 0;
    int32_t NoDataCount = 0;
    int IntervalMs = kFastPollMs;
    // The two intervals the link switches between; shorter ones in tests.
    int FastPollMs = kFastPollMs;
    int SlowPollMs = kSlowPollMs;

private:
    PollResult TooFewBytes();
    PollOutcome WithCounts(PollResult result) const;
    PollOutcome WithoutPort(PollResult result);
    bool FirstLineAfterOpening(QByteArray& line, QDeadlineTimer deadline);

    ISerialPort& port_;
    bool skipCutLine_ = false;
};

} // namespace merlow::link
