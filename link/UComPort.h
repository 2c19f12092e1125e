#pragma once
// The module's serial line over QSerialPort. Calls block the calling thread
// as the program's polling expects; no signals are used.

#include "link/USerialPort.h"

#include <QSerialPort>

namespace merlow {

// "COM1".."COM8" open /dev/ttyS0..7; a name beginning with "/" is a path;
// anything else is handed to QSerialPort unchanged (and normally fails).
QString SystemPortPath(const QString& name);

class TComPort : public ISerialPort {
public:
    TComPort();
    ~TComPort() override;

    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    QString DeviceName() const override { return deviceName_; }
    void SetDeviceName(const QString& name) override;
    void SetReadTimeout(int milliseconds) override { readTimeout_ = milliseconds; }
    int ReadTimeout() const override { return readTimeout_; }
    int InputCount() override;
    QByteArray ReadLine(char terminator) override;
    void PurgeInput() override;
    void WriteByte(char byte) override;

private:
    [[noreturn]] void Fail();
    void SilenceReadNotifier();
    void WaitForPendingWrite();
    bool WaitForByte();

    QSerialPort port_;
    QString deviceName_;
    int readTimeout_ = 200;
};

} // namespace merlow
