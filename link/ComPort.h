#pragma once
// The module's serial line over the terminal interface of the system. Calls
// block the calling thread (the serial worker's); nothing runs in the
// background, so nothing reads the line between polls. A poll at full line
// rate costs two reads (the second finds nothing more): the checks for a
// device gone run only while the line is quiet.

#include "link/SerialPort.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <sys/types.h>

namespace merlow::link {

// "COM1".."COM8" open /dev/ttyS0..7; a name beginning with "/" is a path;
// anything else is opened as it stands (and normally fails).
QString SystemPortPath(const QString& name);

class ComPort : public ISerialPort {
public:
    ComPort() = default;
    ~ComPort() override;
    ComPort(const ComPort&) = delete;
    ComPort& operator=(const ComPort&) = delete;

    void Open() override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    QString DeviceName() const override { return deviceName_; }
    void SetDeviceName(const QString& name) override;
    void SetReadTimeout(int milliseconds) override { readTimeout_ = milliseconds; }
    int ReadTimeout() const override { return readTimeout_; }
    int InputCount() override;
    bool InputHolds(int count) override;
    QByteArray ReadLine(char terminator) override;
    QByteArray ReadBoundedLine(char terminator, int maxBytes, QDeadlineTimer deadline) override;
    void PurgeInput() override;
    void WriteByte(char byte) override;

private:
    void RequireOpen() const;
    void CheckStillThere();
    bool WaitFor(short events, QDeadlineTimer wait);
    int FillBuffer();
    QByteArray ReadUntil(char terminator, int maxBytes, QDeadlineTimer deadline);
    [[noreturn]] void Fail(int error);

    int fd_ = -1;
    QString deviceName_;
    QByteArray path_;   // the node opened, as named
    dev_t device_ = 0;  // what it was when opened
    int readTimeout_ = 200;
    QByteArray buffer_; // read from the system, not yet handed out
    QElapsedTimer lastRead_; // since bytes last came in
};

} // namespace merlow::link
