#include "calibration/Upload.h"

#include "base/DecimalText.h"
#include "base/Int32Math.h"
#include "link/MeterFrame.h"
#include "link/MeterLink.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace merlow::calibration {

QByteArray ZeroPad(int32_t value, int width) {
    QByteArray text = QByteArray::number(value);
    if (width > 4 && value < 10000)
        text.prepend('0');
    if (width > 3 && value < 1000)
        text.prepend('0');
    if (width > 2 && value < 100)
        text.prepend('0');
    if (width > 1 && value < 10)
        text.prepend('0');
    return text;
}

void UploadBuffer::AppendToUpload(const QByteArray& text) {
    // Bounded like the module's buffer; every message of valid figures fits.
    length_ += text.size();
    buffer_.append(text.left(kUploadBufferSize - buffer_.size()));
}

void UploadBuffer::BuildUploadMessage(CalDirection direction, const CalibrationRecord& n,
                                       const LedThresholdSet& thresholds,
                                       const LedThresholdSet& thresholdsX10) {
    const bool reflected = direction == CalDirection::Reflected;
    buffer_.clear();
    length_ = 0;
    AppendToUpload(reflected ? "$$TOLVEX$R" : "$$TOLVEX$F");
    for (int i = 0; i < kTableSize; ++i)
        AppendToUpload("A" + ZeroPad(i, 2) + "W" + ZeroPad(n.Points[i].Watts, 5));
    for (int i = 1; i <= kLedCount; ++i)
        AppendToUpload("U" + ZeroPad(i, 2) + "V" + ZeroPad(thresholds[i - 1], 4));
    if (reflected) {
        for (int i = 1; i <= kLedCount; ++i)
            AppendToUpload("W" + ZeroPad(i, 2) + "X" + ZeroPad(thresholdsX10[i - 1], 4));
    }
    AppendToUpload("D" + ZeroPad(n.WattsdB, 4));
    if (reflected)
        AppendToUpload("M" + ZeroPad(n.MismatchWatts, 4));
    checksum_ = 0;
    for (char c : buffer_)
        checksum_ = Add32(checksum_, static_cast<unsigned char>(c));
}

namespace {

// A reading the module sent on its own, however mangled, is not the reply.
bool IsReadingLine(const QByteArray& line) {
    int32_t fwd = 0, ref = 0;
    return line.startsWith("$$") || link::ParseMeterLine(line, fwd, ref);
}

// The first line that is not a reading, within the reply's deadline; an
// over-long line is cut to the bound. A byte that does not come is no reply;
// any other failure of the port (the device gone) propagates.
QString ReadReply(link::ISerialPort& port, const UploadTiming& timing) {
    const QDeadlineTimer deadline(timing.replyDeadlineMs);
    try {
        for (;;) {
            if (deadline.hasExpired())
                return kNoReply;
            const QByteArray line = port.ReadBoundedLine('\r', link::kMaxFrameLine, deadline);
            if (IsReadingLine(line))
                continue;
            if (line.size() > kMaxReplyBytes || !line.endsWith('\r'))
                return QString::fromLatin1(line.left(kMaxReplyBytes - 1) + '\r');
            return QString::fromLatin1(line);
        }
    } catch (const link::SerialPortError& e) {
        if (e.text() == link::kSerialTimeout)
            return kNoReply;
        throw;
    }
}

} // namespace

UploadExchangeResult SendUpload(link::ISerialPort& port, const QByteArray& message,
                                const UploadTiming& timing, const PauseFunction& pause,
                                const UploadProgress& progress) {
    UploadExchangeResult result;
    pause(timing.settleMs);
    if (progress && !progress(0)) {
        result.CalledOff = true;
        return result;
    }
    try {
        port.SetReadTimeout(timing.replyTimeoutMs);
        port.PurgeInput();
        for (qsizetype i = 0; i < message.size(); ++i) {
            port.WriteByte(message[i]);
            if (progress)
                progress(i + 1);
            pause(timing.byteGapMs);
            // The module ends the reading it was sending when the upload
            // begins: the rest of that line was still on the wire at the
            // first purge, and its tail ("12R37") must not pass for the reply.
            if (i == 0) {
                if (timing.frameEndMs > timing.byteGapMs)
                    pause(timing.frameEndMs - timing.byteGapMs);
                port.PurgeInput();
            }
        }
    } catch (const link::SerialPortError& e) {
        result.WriteError = e.text();
        port.SetReadTimeout(timing.pollTimeoutMs);
        return result;
    }
    try {
        result.Reply = ReadReply(port, timing);
    } catch (const link::SerialPortError& e) {
        result.WriteError = e.text();
    }
    port.SetReadTimeout(timing.pollTimeoutMs);
    return result;
}

// The module's reply as a terminal may show it: its line up to the CR with
// every control byte written as \xNN (and "\" as "\\"), so that a garbled
// reply can neither move the cursor nor pass for the tool's own text. A
// checksum has no such bytes and reads as before.
QString ShownReply(const QString& reply) {
    if (reply == kNoReply)
        return reply;
    const qsizetype cr = reply.indexOf(QLatin1Char('\r'));
    QString shown;
    for (const QChar c : reply.left(cr < 0 ? reply.size() : cr)) {
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            shown += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (c == QLatin1Char('\\'))
            shown += QStringLiteral("\\\\");
        else
            shown += c;
    }
    return cr < 0 ? shown : shown + reply.mid(cr);
}

MessageRequest CheckUploadReply(const QString& reply, int32_t checksum) {
    if (reply == kNoReply) {
        return {kMessageTitle,
                QStringLiteral("The Tolvex PIC16F876 reports an RS232 data timeout.\n\r"
                               "This is likely to be because data parsing has failed.\n\r"
                               "When this occurs, it displays the LED red for 3 seconds and \n\r"
                               "reading of incoming data ceases. The PICs serial input times out \n\r"
                               "and it sends back a timeout message instead of a checksum.\n\r"
                               "    Please click OK : "),
                MessageIcon::Error, MessageButtons::Ok};
    }
    const qsizetype cr = reply.indexOf('\r');
    const QString text = cr < 0 ? QStringLiteral("0") : reply.left(cr);
    const std::optional<int32_t> returned = ParseDecimal(text);
    if (!returned) {
        return {kMessageTitle,
                QStringLiteral("The Tolvex PIC16F876 did not return a checksum.\n\rReply = \"%1\"."
                               "\n\r    Press OK:")
                    .arg(text),
                MessageIcon::Error, MessageButtons::Ok};
    }
    if (*returned == checksum) {
        return {kMessageTitle,
                QStringLiteral("Checksum returned from Tolvex PIC16F876 is OK   = %1").arg(checksum),
                MessageIcon::Information, MessageButtons::Ok};
    }
    return {kMessageTitle,
            QStringLiteral("Checksum returned from Tolvex PIC16F876 is incorrect\n\rChecksum = %1. "
                           "Returned checksum = %2.\n\r    Press OK:")
                .arg(checksum)
                .arg(*returned),
            MessageIcon::Error, MessageButtons::Ok};
}

MessageRequest UploadTooLong(qsizetype length) {
    return {kMessageTitle,
            QStringLiteral("The calibration message is %1 bytes long; the Tolvex PIC16F876 takes at most "
                           "%2.\n\rNothing was sent: check the table and the figures.\n\r    Press OK:")
                .arg(length)
                .arg(kUploadBufferSize),
            MessageIcon::Error, MessageButtons::Ok};
}

MessageRequest UploadWriteFailed(const QString& error) {
    return {kMessageTitle,
            QStringLiteral("Sending to the Tolvex PIC16F876 failed: %1\n\r    Press OK:").arg(error),
            MessageIcon::Error, MessageButtons::Ok};
}

Result<UploadBuffer> UploadMessageFor(CalDirection direction, const CalibrationRecord& entered) {
    CalibrationRecord copy = entered, normalised;
    const NormaliseResult result = Normalise(copy, normalised);
    if (!result.Ok)
        return Failure(result.Message);
    UploadBuffer upload;
    upload.BuildUploadMessage(direction, normalised, result.Thresholds, result.ThresholdsX10);
    if (!upload.Fits())
        return Failure(UploadTooLong(upload.MessageLength()).text);
    return upload;
}

} // namespace merlow::calibration
