#pragma once
// The serial operations the program uses, behind an interface so that the
// frame reader can run over a real port, a pseudo-terminal or memory.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <stdexcept>

namespace merlow::link {

// Every failure of a serial operation; what() is the text the user may see:
// the system's message, or "Timeout" for a byte that did not come in time.
// The text of a byte that did not come within the read time-out.
inline const QString kSerialTimeout = QStringLiteral("Timeout");

class SerialPortError : public std::runtime_error {
public:
    // `systemError`: the errno behind the failure, 0 when there is none.
    explicit SerialPortError(const QString& text, int systemError = 0)
        : std::runtime_error(text.toStdString()), systemError_(systemError) {}
    QString text() const { return QString::fromStdString(what()); }
    int SystemError() const { return systemError_; }

private:
    int systemError_;
};

class ISerialPort {
public:
    virtual ~ISerialPort() = default;

    // Opens exclusively at 9600 8N1, no flow control, both buffers emptied.
    // No effect when already open.
    virtual void Open() = 0;
    // Drops pending transfers and both buffers. No effect when closed.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    virtual QString DeviceName() const = 0;
    virtual void SetDeviceName(const QString& name) = 0;

    // The longest one read request waits; takes effect at once.
    virtual void SetReadTimeout(int milliseconds) = 0;
    virtual int ReadTimeout() const = 0;

    // Received bytes not yet read.
    virtual int InputCount() = 0;
    // Whether at least `count` received bytes are not yet read; a port that
    // holds that many already may answer without asking the system.
    virtual bool InputHolds(int count) { return InputCount() >= count; }
    // Bytes up to and including the terminator. Throws "Timeout" when a byte
    // does not come within the read time-out; the bytes read so far are lost.
    virtual QByteArray ReadLine(char terminator) = 0;
    // As ReadLine, within two bounds: after maxBytes bytes without the
    // terminator those bytes are returned as they are, and no byte is
    // waited for past the deadline ("Timeout").
    virtual QByteArray ReadBoundedLine(char terminator, int maxBytes, QDeadlineTimer deadline) = 0;
    // Discards everything received and not yet read.
    virtual void PurgeInput() = 0;
    // Queues one byte; the next write or close waits for it to leave.
    virtual void WriteByte(char byte) = 0;
};

} // namespace merlow::link
