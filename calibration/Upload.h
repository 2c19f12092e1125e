#pragma once
// The calibration upload to the module: the message, its checksum, the
// exchange over the serial line and the verdict on the reply.

#include "base/Messages.h"
#include "base/Result.h"
#include "calibration/CalDirection.h"
#include "calibration/Normalise.h"
#include "link/SerialPort.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace merlow::calibration {

constexpr int kUploadBufferSize = 700;

// Decimal text of value with zeros in front up to `width` digits (a negative
// value gets them before its minus sign; a wider value keeps all its digits).
QByteArray ZeroPad(int32_t value, int width);

class UploadBuffer {
public:
    // Header, table, thresholds and meter figures of one direction.
    void BuildUploadMessage(CalDirection direction, const CalibrationRecord& normalised,
                            const LedThresholdSet& thresholds, const LedThresholdSet& thresholdsX10);
    void AppendToUpload(const QByteArray& text);
    const QByteArray& Message() const { return buffer_; }
    int32_t UploadChecksum() const { return checksum_; }
    // The whole message's length; more than the buffer holds means it must
    // not be sent, since a cut message would be taken for a calibration.
    qsizetype MessageLength() const { return length_; }
    bool Fits() const { return length_ <= kUploadBufferSize; }

private:
    QByteArray buffer_;
    qsizetype length_ = 0;
    int32_t checksum_ = 0;
};

// The text that stands for a reply that did not come.
inline const QString kNoReply = QStringLiteral("timeout");

struct UploadTiming {
    int settleMs = 1500;   // before the port is touched
    int byteGapMs = 40;    // after every byte, the last included
    int frameEndMs = 40;   // the longest the module takes to end its reading
    int replyTimeoutMs = 3000;   // the longest wait for one byte of the reply
    int replyDeadlineMs = 6000;  // the longest the whole reply may take
    int pollTimeoutMs = 200; // restored afterwards
};

// The longest reply line taken: a checksum has at most a few digits.
constexpr int kMaxReplyBytes = 32;

using PauseFunction = std::function<void(int milliseconds)>;
// Hears how many bytes have gone: 0 once the settle pause is over, before
// the port is touched (false then calls the upload off: nothing is sent),
// then after every byte written (the answer no longer counts: a message cut
// short would leave the module half-written).
using UploadProgress = std::function<bool(qsizetype sent)>;

struct UploadExchangeResult {
    QString Reply;      // the reply line, or kNoReply
    QString WriteError; // set when a byte could not be sent; nothing was read
    bool CalledOff = false; // stopped before the first byte; the port untouched
};

// Pause, purge, send byte by byte, read the reply line; reading frames the
// module goes on sending are passed over. The read time-out is back at
// pollTimeoutMs on every path that touched the port.
UploadExchangeResult SendUpload(link::ISerialPort& port, const QByteArray& message,
                                const UploadTiming& timing, const PauseFunction& pause,
                                const UploadProgress& progress = {});

// The module's reply as a terminal may show it: its line up to the CR with
// every control byte written as \xNN (and "\" as "\\"), then the rest.
QString ShownReply(const QString& reply);
// The box to show for a reply.
MessageRequest CheckUploadReply(const QString& reply, int32_t checksum);
MessageRequest UploadWriteFailed(const QString& error);
// The box for a message longer than the module's buffer; nothing is sent.
MessageRequest UploadTooLong(qsizetype length);
// The upload message of a calibration as stored (its points normalised on a
// copy); fails with the text of the box that says why it cannot go.
Result<UploadBuffer> UploadMessageFor(CalDirection direction, const CalibrationRecord& entered);

} // namespace merlow::calibration
