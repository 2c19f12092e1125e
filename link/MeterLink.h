#pragma once
// The polling state of the link to the module: reads the newest frame, keeps
// the counts, the link status and the poll interval. The main window's timer
// and `merlowctl monitor` drive it alike; it needs no window.

#include "link/PowerDisplay.h"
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
};

// The letter a result is printed as: K, N, D, T or P.
char PollResultCode(PollResult result);

constexpr int kFrameThreshold = 15; // bytes that must wait before a read
constexpr int kMaxNoDataPolls = 20; // polls with too few bytes before LinkTimeout
constexpr int kFastPollMs = 15;
constexpr int kSlowPollMs = 700;
// The longest line that may be a frame: "$$F", two signed 32-bit counts with
// room for blanks, "R" and CR. A longer line is not read further.
constexpr int kMaxFrameLine = 64;

inline const QString kStatusDataOk = QStringLiteral("Vantor data ok");
inline const QString kStatusDataError = QStringLiteral("Vantor data error");
inline const QString kStatusTimeout = QStringLiteral("Vantor data timeout - ? on receive ?");
inline const QString kStatusPortLost = QStringLiteral("Serial port lost - waiting for it");
inline const QString kStatusPortInvalid = QStringLiteral("Invalid serial port selection!");

struct PollOutcome {
    PollResult Result = PollResult::TooFewBytes;
    MeterView View;           // what the window shows after this poll
    bool StatusChanged = false; // false after TooFewBytes: the status pane stays
    QString Status;           // the link status after this poll
    // The link's state after this poll, for those that read it on another
    // thread than the poll's.
    int32_t FwdAdc = 0;
    int32_t RefAdc = 0;
    bool NoValidData = true;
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

    // The port failed: nothing read before stays valid, the display resets
    // and the status says the port is lost.
    PollOutcome PortLost();
    // The port chosen did not open: as PortLost, but nothing is waited for.
    PollOutcome PortNotOpened();

    // One poll: read, convert, show, and set status and interval. Errors of
    // the first input count or of the purge after BadFrame propagate.
    PollOutcome Poll(const CalibrationRecord& fwdCal, const CalibrationRecord& refCal,
                     QChar decimalSeparator);

    int32_t FwdAdc = 0;
    int32_t RefAdc = 0;
    int32_t NoDataCount = 0;
    bool NoValidData = true;
    int IntervalMs = kFastPollMs;
    QString StatusText;
    // The two intervals the link switches between; shorter ones in tests.
    int FastPollMs = kFastPollMs;
    int SlowPollMs = kSlowPollMs;

private:
    PollResult TooFewBytes();
    PollOutcome WithState(PollOutcome outcome) const;
    PollOutcome WithoutPort(const QString& status);
    bool FirstLineAfterOpening(QByteArray& line, QDeadlineTimer deadline);

    ISerialPort& port_;
    bool skipCutLine_ = false;
};

} // namespace merlow::link
