#include "link/UComPort.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSocketNotifier>

namespace merlow {
namespace {

// How long a queued byte may take to leave before the next write gives up:
// one byte at 9600 baud takes about a millisecond.
constexpr int kWriteDrainMs = 1000;

} // namespace

QString SystemPortPath(const QString& name) {
    static const QRegularExpression comName(QStringLiteral("^COM([1-8])$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = comName.match(name);
    if (match.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    return name;
}

TComPort::TComPort() {
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
}

TComPort::~TComPort() { Close(); }

// The port is read by polling from the caller's thread; Qt's read notifier
// would wake the event loop for every few bytes the module sends and fill
// a buffer nobody waits on. Qt may enable it again on a read.
void TComPort::SilenceReadNotifier() {
    for (QSocketNotifier* n : port_.findChildren<QSocketNotifier*>())
        if (n->type() == QSocketNotifier::Read && n->isEnabled())
            n->setEnabled(false);
}

void TComPort::Fail() {
    const QString text = port_.errorString();
    port_.clearError();
    throw SerialPortError(text);
}

void TComPort::Open() {
    if (port_.isOpen())
        return;
    if (deviceName_.isEmpty())
        throw SerialPortError(QStringLiteral("No port name"));
    port_.setPortName(SystemPortPath(deviceName_));
    if (!port_.open(QIODevice::ReadWrite))
        Fail();
    // Pseudo-terminals refuse the modem lines; the line itself works, so
    // that is not a failure to open.
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    port_.clearError();
    if (!port_.clear(QSerialPort::AllDirections))
        Fail();
    SilenceReadNotifier();
}

void TComPort::Close() {
    if (!port_.isOpen())
        return;
    port_.clear(QSerialPort::AllDirections);
    port_.close();
    port_.clearError();
}

bool TComPort::IsOpen() const { return port_.isOpen(); }

void TComPort::SetDeviceName(const QString& name) {
    if (!port_.isOpen())
        deviceName_ = name;
}

int TComPort::InputCount() {
    if (!port_.isOpen())
        throw SerialPortError(QStringLiteral("Port not open"));
    // Qt moves bytes from the device into its buffer only here or in the
    // event loop, which a blocking caller does not run; so always ask,
    // also while part of a line is still buffered.
    if (!port_.waitForReadyRead(0)) {
        if (port_.error() != QSerialPort::TimeoutError && port_.error() != QSerialPort::NoError)
            Fail();
        port_.clearError();
    }
    return static_cast<int>(port_.bytesAvailable());
}

bool TComPort::WaitForByte() {
    const QDeadlineTimer deadline(readTimeout_);
    while (port_.bytesAvailable() == 0) {
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return false;
        if (!port_.waitForReadyRead(static_cast<int>(remaining))) {
            if (port_.error() != QSerialPort::TimeoutError && port_.error() != QSerialPort::NoError)
                Fail();
            port_.clearError();
        }
    }
    return true;
}

QByteArray TComPort::ReadLine(char terminator) {
    if (!port_.isOpen())
        throw SerialPortError(QStringLiteral("Port not open"));
    QByteArray line;
    for (;;) {
        if (!WaitForByte())
            throw SerialPortError(QStringLiteral("Timeout"));
        char c = 0;
        if (!port_.getChar(&c))
            Fail();
        line.append(c);
        if (c == terminator) {
            SilenceReadNotifier();
            return line;
        }
    }
}

void TComPort::PurgeInput() {
    if (!port_.isOpen())
        return;
    if (!port_.clear(QSerialPort::Input))
        Fail();
}

void TComPort::WaitForPendingWrite() {
    if (port_.bytesToWrite() > 0 && !port_.waitForBytesWritten(kWriteDrainMs)) {
        port_.clearError();
        throw SerialPortError(QStringLiteral("Timeout"));
    }
}

void TComPort::WriteByte(char byte) {
    if (!port_.isOpen())
        throw SerialPortError(QStringLiteral("Port not open"));
    WaitForPendingWrite();
    if (port_.write(&byte, 1) != 1)
        Fail();
    port_.flush();
}

} // namespace merlow
