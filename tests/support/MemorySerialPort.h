#pragma once
// A serial port in memory: what the module "sent" waits in a buffer, what the
// program writes is collected. For unit tests and benchmarks.

#include "link/SerialPort.h"

class MemorySerialPort : public merlow::link::ISerialPort {
public:
    QByteArray Input;
    QByteArray Written;
    bool Opened = false;
    // The device went away: what an open port does fails, and it does not
    // open again until it is back.
    bool Gone = false;
    int Opens = 0;

    void Open() override {
        if (Gone)
            throw merlow::link::SerialPortError(QStringLiteral("No such file or directory"), 2);
        Opened = true;
        ++Opens;
    }
    void Close() override { Opened = false; }
    bool IsOpen() const override { return Opened; }
    QString DeviceName() const override { return name_; }
    void SetDeviceName(const QString& name) override { name_ = name; }
    void SetReadTimeout(int ms) override { timeout_ = ms; }
    int ReadTimeout() const override { return timeout_; }
    int InputCount() override {
        if (Gone)
            throw merlow::link::SerialPortError(QStringLiteral("The serial device is gone: the line hung up"));
        return static_cast<int>(Input.size() - pos_);
    }
    QByteArray ReadLine(char terminator) override {
        const qsizetype end = Input.indexOf(terminator, pos_);
        if (end < 0) {
            pos_ = Input.size();
            throw merlow::link::SerialPortError(QStringLiteral("Timeout"));
        }
        QByteArray line = Input.mid(pos_, end + 1 - pos_);
        pos_ = end + 1;
        return line;
    }
    QByteArray ReadBoundedLine(char terminator, int maxBytes, QDeadlineTimer) override {
        const qsizetype end = Input.indexOf(terminator, pos_);
        if (end < 0 || end + 1 - pos_ > maxBytes) {
            if (Input.size() - pos_ < maxBytes) {
                pos_ = Input.size();
                throw merlow::link::SerialPortError(QStringLiteral("Timeout"));
            }
            QByteArray part = Input.mid(pos_, maxBytes);
            pos_ += maxBytes;
            return part;
        }
        return ReadLine(terminator);
    }
    void PurgeInput() override {
        Input.clear();
        pos_ = 0;
    }
    void WriteByte(char byte) override { Written.append(byte); }
    // Puts the same bytes back for another read, without reallocating.
    void Rewind() { pos_ = 0; }

private:
    QString name_;
    int timeout_ = 200;
    qsizetype pos_ = 0;
};
