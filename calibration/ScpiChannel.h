#pragma once
// One line-based SCPI connection to a reference meter: a raw TCP socket, a
// serial line or a USB test-and-measurement device. Blocking, with a
// deadline on every step, for a worker thread or a command-line tool.

#include "calibration/ReferenceUrl.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <optional>
#include <stdexcept>

namespace merlow::calibration {

// A failure of the link to the reference meter; text() is what the user sees.
class ReferenceError : public std::runtime_error {
public:
    explicit ReferenceError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

class ScpiChannel {
public:
    explicit ScpiChannel(const ReferenceUrl& url) : url_(url) {}
    ~ScpiChannel() { Close(); }
    ScpiChannel(const ScpiChannel&) = delete;
    ScpiChannel& operator=(const ScpiChannel&) = delete;

    // Each throws ReferenceError with the reason, and is closed after one.
    void Open(QDeadlineTimer deadline);
    // Sends the command and its line end.
    void Send(const QByteArray& command, QDeadlineTimer deadline);
    // The next line without its line end; nothing when none came by the
    // deadline (the channel is then closed). An answer longer than any a
    // meter sends is refused.
    std::optional<QByteArray> ReadLine(QDeadlineTimer deadline);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    [[noreturn]] void Fail(const QString& reason);
    void OpenTcp(QDeadlineTimer deadline);
    void OpenSerial();
    void OpenUsbtmc();
    bool WaitFor(short events, QDeadlineTimer deadline);
    void SetDriverTimeout(QDeadlineTimer deadline);
    bool ReadSome(QDeadlineTimer deadline); // false when nothing came in time

    ReferenceUrl url_;
    int fd_ = -1;
    QByteArray buffer_;
};

} // namespace merlow::calibration
