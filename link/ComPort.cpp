#include "link/ComPort.h"
#include "link/RawLine.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <limits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace merlow::link {
namespace {

// How long a byte may wait for room in the output queue before the write
// gives up: one byte at 9600 baud takes about a millisecond.
constexpr int kWriteDrainMs = 1000;
// What one read from the system takes at most.
constexpr int kReadChunk = 256;
// What the input count takes in from the system before it only counts the
// rest: the line's own input buffer.
constexpr qsizetype kInputHeld = 4096;
// A line that gave nothing for this long is checked for a device gone at
// every input count: a few frames' time.
constexpr qint64 kQuietMs = 50;

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The texts of a device that went away while open.
SerialPortError Gone(const QString& cause) {
    return SerialPortError(QStringLiteral("The serial device is gone: ") + cause);
}

// The module's line: 9600 8N1.
bool SetLine(int fd) { return SetRawLine(fd, B9600); }

// DTR and RTS held inactive. Pseudo-terminals have no modem lines; the line
// itself works, so that is not a failure to open.
void DropModemLines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
}

} // namespace

QString SystemPortPath(const QString& name) {
    static const QRegularExpression comName(QStringLiteral("^COM([1-8])$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = comName.match(name);
    if (match.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    return name;
}

ComPort::~ComPort() { Close(); }

void ComPort::Fail(int error) {
    if (error == EIO || error == ENXIO || error == ENODEV)
        throw Gone(SystemText(error));
    throw SerialPortError(SystemText(error), error);
}

void ComPort::Open() {
    if (fd_ >= 0)
        return;
    if (deviceName_.isEmpty())
        throw SerialPortError(QStringLiteral("No port name"));
    const QByteArray path = QFile::encodeName(SystemPortPath(deviceName_));
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // Another opener's exclusive use keeps out all but root.
        if (error == EBUSY)
            throw SerialPortError(SystemText(EBUSY) + QStringLiteral(": the port is already in use"), EBUSY);
        throw SerialPortError(SystemText(error), error);
    }
    struct stat node {};
    int error = 0;
    if (!isatty(fd) || fstat(fd, &node) != 0)
        error = ENOTTY;
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        error = errno;
    else if (!SetLine(fd) || tcflush(fd, TCIOFLUSH) != 0)
        error = errno;
    if (error != 0) {
        ::close(fd);
        if (error == EWOULDBLOCK)
            throw SerialPortError(SystemText(EBUSY) + QStringLiteral(": the port is already in use"));
        throw SerialPortError(SystemText(error), error);
    }
    // Also keep out openers that do not lock while this one is open; the
    // owner is not kept out. Close() clears it again.
    ioctl(fd, TIOCEXCL);
    DropModemLines(fd);
    fd_ = fd;
    path_ = path;
    device_ = node.st_rdev;
    buffer_.clear();
    lastRead_.invalidate();
}

void ComPort::Close() {
    if (fd_ < 0)
        return;
    tcflush(fd_, TCIOFLUSH);
    // The exclusive flag belongs to the terminal, not to this descriptor: it
    // outlives the close while anything holds the other side (a
    // pseudo-terminal's master), and every later open by an ordinary user
    // would find the port busy.
    ioctl(fd_, TIOCNXCL);
    ::close(fd_); // releases the lock
    fd_ = -1;
    buffer_.clear();
}

void ComPort::SetDeviceName(const QString& name) {
    if (fd_ < 0)
        deviceName_ = name;
}

void ComPort::RequireOpen() const {
    if (fd_ < 0)
        throw SerialPortError(QStringLiteral("Port not open"));
}

// A device is gone when the line hung up (an adapter pulled, the other side
// of a pseudo-terminal closed) or its node vanished or now names another.
void ComPort::CheckStillThere() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        throw Gone(QStringLiteral("the line hung up"));
    struct stat node {};
    if (stat(path_.constData(), &node) != 0)
        throw Gone(SystemText(errno));
    if (node.st_rdev != device_)
        throw Gone(QStringLiteral("its name now leads to another device"));
}

// What is waiting is taken in here at once: the read that counts it is the
// read of it, and the lines are then cut from it without asking the system
// again. Bytes coming in show that the device is there: only a line quiet
// for a while is checked for a device gone, which costs two more calls.
int ComPort::InputCount() {
    RequireOpen();
    while (buffer_.size() < kInputHeld && FillBuffer() == kReadChunk) {
    }
    int beyond = 0;
    if (buffer_.size() >= kInputHeld && ioctl(fd_, FIONREAD, &beyond) != 0)
        Fail(errno);
    if (!lastRead_.isValid() || lastRead_.hasExpired(kQuietMs))
        CheckStillThere();
    return beyond + static_cast<int>(buffer_.size());
}

// Bytes already taken in that came lately need no system call.
bool ComPort::InputHolds(int count) {
    RequireOpen();
    if (buffer_.size() >= count && lastRead_.isValid() && !lastRead_.hasExpired(kQuietMs))
        return true;
    return InputCount() >= count;
}

// True when `events` came before `wait` ran out; a hang-up is an error.
bool ComPort::WaitFor(short events, QDeadlineTimer wait) {
    for (;;) {
        pollfd p{fd_, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(qMax<qint64>(0, wait.remainingTime())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(errno);
        if (n == 0)
            return false;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            throw Gone(QStringLiteral("the line hung up"));
        return true;
    }
}

// The bytes taken; 0 when nothing was waiting.
int ComPort::FillBuffer() {
    char chunk[kReadChunk];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n > 0) {
        buffer_.append(chunk, n);
        lastRead_.start();
        return static_cast<int>(n);
    }
    if (n == 0)
        throw Gone(QStringLiteral("the line hung up"));
    if (errno != EAGAIN && errno != EINTR)
        Fail(errno);
    return 0;
}

QByteArray ComPort::ReadUntil(char terminator, int maxBytes, QDeadlineTimer deadline) {
    RequireOpen();
    QByteArray line;
    for (;;) {
        const qsizetype end = buffer_.indexOf(terminator);
        const qsizetype room = maxBytes - line.size();
        if (end >= 0 && end < room) {
            line.append(buffer_.constData(), end + 1);
            buffer_.remove(0, end + 1);
            return line;
        }
        if (buffer_.size() >= room) {
            line.append(buffer_.constData(), room);
            buffer_.remove(0, room);
            return line;
        }
        line.append(buffer_);
        buffer_.clear();
        // What is waiting already is taken without asking first.
        if (FillBuffer() > 0)
            continue;
        QDeadlineTimer wait(readTimeout_);
        if (deadline < wait)
            wait = deadline;
        if (!WaitFor(POLLIN, wait))
            throw SerialPortError(kSerialTimeout);
        FillBuffer();
    }
}

QByteArray ComPort::ReadLine(char terminator) {
    return ReadUntil(terminator, std::numeric_limits<int>::max(), QDeadlineTimer::Forever);
}

QByteArray ComPort::ReadBoundedLine(char terminator, int maxBytes, QDeadlineTimer deadline) {
    return ReadUntil(terminator, maxBytes, deadline);
}

void ComPort::PurgeInput() {
    if (fd_ < 0)
        return;
    buffer_.clear();
    if (tcflush(fd_, TCIFLUSH) != 0)
        Fail(errno);
}

void ComPort::WriteByte(char byte) {
    RequireOpen();
    const QDeadlineTimer drain(kWriteDrainMs);
    for (;;) {
        const ssize_t n = ::write(fd_, &byte, 1);
        if (n == 1)
            return;
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            Fail(errno);
        if (!WaitFor(POLLOUT, drain))
            throw SerialPortError(kSerialTimeout);
    }
}

} // namespace merlow::link
