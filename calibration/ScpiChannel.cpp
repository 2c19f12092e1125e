/*
 * Sends a command line to a meter and reads an answer line back, over a TCP socket, a serial line
 * or the kernel's usbtmc device. Open chooses by the URL's kind and leaves the descriptor in fd_,
 * which Send and ReadLine then use. Sockets and serial lines are non-blocking and wait in poll;
 * usbtmc calls block, bounded by the driver's time-out. Bytes beyond a line end stay in buffer_
 * for the next ReadLine. Fail closes the channel before it throws, so it must be opened again.
 */
#include "calibration/ScpiChannel.h"
#include "link/RawLine.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/usb/tmc.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace merlow::calibration {
namespace {

// Far longer than any answer to *IDN? or a measurement.
constexpr qsizetype kMaxAnswer = 4096;
// The driver refuses shorter time-outs.
constexpr qint64 kUsbtmcMinTimeoutMs = 100;

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

speed_t Speed(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    // Covers 9600 itself, the default rate, and whatever is not listed above.
    default: return B9600;
    }
}

// The driver that the kernel bound to a character device, empty if none.
QString DriverOf(const struct stat& device) {
    // For major 180 and minor 176 this is /sys/dev/char/180:176/device/driver, a link whose target
    // ends in the driver's name.
    const QString link = QStringLiteral("/sys/dev/char/%1:%2/device/driver")
                             .arg(major(device.st_rdev))
                             .arg(minor(device.st_rdev));
    const QString target = QFileInfo(link).symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}

// Why `device` is not a USB test-and-measurement device, empty if it is one.
// Anything else (a file, a terminal) would be written into and read as a
// meter, or never answer.
QString NotUsbtmc(const QString& path, const struct stat& device) {
    if (!S_ISCHR(device.st_mode))
        return QStringLiteral("%1 is not a USB test-and-measurement device (not a character device)").arg(path);
    const QString driver = DriverOf(device);
    if (driver == QLatin1String("usbtmc"))
        return {};
    return QStringLiteral("%1 is not a USB test-and-measurement device (%2)")
        .arg(path, driver.isEmpty() ? QStringLiteral("it has no device driver")
                                    : QStringLiteral("its driver is \"%1\"").arg(driver));
}

} // namespace

// Callers build the reason before the call, so their errno is read before Close can change it.
void ScpiChannel::Fail(const QString& reason) {
    Close();
    throw ReferenceError(reason);
}

void ScpiChannel::Open(QDeadlineTimer deadline) {
    Close();
    // Bytes left from an earlier connection would otherwise be taken as the start of the first
    // answer; Close does not clear them.
    buffer_.clear();
    switch (url_.kind) {
    case ReferenceUrl::Kind::Tcp:
        OpenTcp(deadline);
        break;
    case ReferenceUrl::Kind::Serial:
        OpenSerial();
        break;
    case ReferenceUrl::Kind::Usbtmc:
        OpenUsbtmc();
        break;
    }
}

void ScpiChannel::OpenTcp(QDeadlineTimer deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = getaddrinfo(url_.host.toUtf8().constData(), QByteArray::number(url_.port).constData(),
                                   &hints, &found);
    if (lookup != 0)
        Fail(QStringLiteral("cannot find host %1: %2").arg(url_.host, QString::fromLocal8Bit(gai_strerror(lookup))));
    int error = ECONNREFUSED;
    // The addresses found are tried in turn while fd_ is negative, all under the same deadline, so
    // a silent first address leaves less time for the others.
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
        fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) {
            error = errno;
            continue;
        }
        if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0 && errno == EINPROGRESS) {
            // Stands if the wait runs out. Otherwise SO_ERROR overwrites it with the outcome, 0
            // for success, because a writable socket only shows that the attempt has ended.
            error = ETIMEDOUT;
            socklen_t size = sizeof error;
            if (WaitFor(POLLOUT, deadline) && getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                error = errno;
        } else {
            error = errno == EISCONN ? 0 : errno;
        }
        if (error != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    // Freed before the check below, since Fail throws and would skip it.
    freeaddrinfo(found);
    if (fd_ < 0)
        Fail(QStringLiteral("cannot connect: %1").arg(SystemText(error)));
}

void ScpiChannel::OpenSerial() {
    // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the line
    // from becoming the process's controlling terminal.
    fd_ = ::open(QFile::encodeName(url_.device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        Fail(QStringLiteral("cannot open %1: %2").arg(url_.device, SystemText(errno)));
    if (!isatty(fd_))
        Fail(QStringLiteral("%1 is not a serial line").arg(url_.device));
    // The flush discards bytes already queued on the line, which could otherwise be read as the
    // answer to the first command.
    if (!link::SetRawLine(fd_, Speed(url_.baud)) || tcflush(fd_, TCIOFLUSH) != 0)
        Fail(QStringLiteral("cannot set up %1: %2").arg(url_.device, SystemText(errno)));
}

// The driver does each transfer in one blocking call, bounded by its own
// time-out, which the reads set to what is left of theirs.
void ScpiChannel::OpenUsbtmc() {
    const QByteArray path = QFile::encodeName(url_.device);
    struct stat named {};
    // The path is examined before it is opened, so a device of another kind is refused without
    // being opened at all.
    if (::stat(path.constData(), &named) != 0)
        Fail(QStringLiteral("cannot open %1: %2").arg(url_.device, SystemText(errno)));
    if (const QString why = NotUsbtmc(url_.device, named); !why.isEmpty())
        Fail(why);
    // Without O_NONBLOCK, unlike the other kinds, because transfers here are meant to block until
    // the driver's time-out.
    fd_ = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        Fail(QStringLiteral("cannot open %1: %2").arg(url_.device, SystemText(errno)));
    // What was opened is what was checked, not something put in its place.
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != named.st_rdev)
        Fail(QStringLiteral("%1 changed while it was opened").arg(url_.device));
}

void ScpiChannel::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool ScpiChannel::WaitFor(short events, QDeadlineTimer deadline) {
    pollfd p{fd_, events, 0};
    for (;;) {
        // A signal restarts the wait with only the time that is left. Once the deadline has
        // passed, poll gets 0 and just reports the present state. An error or hang-up also counts
        // as ready, and the read or write that follows reports it.
        const int n = ::poll(&p, 1, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
        if (n >= 0 || errno != EINTR)
            return n > 0;
    }
}

// The driver gives no readiness to poll for: its time-out is the deadline,
// and without it there is none.
void ScpiChannel::SetDriverTimeout(QDeadlineTimer deadline) {
    // With 30 ms left the driver still gets 100, so a transfer may overrun the deadline slightly.
    unsigned int ms = static_cast<unsigned int>(std::max(deadline.remainingTime(), kUsbtmcMinTimeoutMs));
    if (::ioctl(fd_, USBTMC_IOCTL_SET_TIMEOUT, &ms) != 0)
        Fail(QStringLiteral("cannot set the device's time-out: %1").arg(SystemText(errno)));
}

void ScpiChannel::Send(const QByteArray& command, QDeadlineTimer deadline) {
    if (fd_ < 0)
        Fail(QStringLiteral("not connected"));
    const QByteArray line = command + '\n';
    qsizetype done = 0;
    // A write may take only part of the line: if 4 of the 6 bytes of "*IDN?" and its line end go
    // out, the next pass sends the other 2.
    while (done < line.size()) {
        if (url_.kind == ReferenceUrl::Kind::Usbtmc)
            SetDriverTimeout(deadline);
        else if (!WaitFor(POLLOUT, deadline))
            Fail(QStringLiteral("\"%1\" could not be sent within the time allowed").arg(QString::fromLatin1(command)));
        // MSG_NOSIGNAL turns a connection closed by the meter into an error here instead of a
        // SIGPIPE, which would end the process by default.
        const ssize_t n = url_.kind == ReferenceUrl::Kind::Tcp
                              ? ::send(fd_, line.constData() + done, line.size() - done, MSG_NOSIGNAL)
                              : ::write(fd_, line.constData() + done, line.size() - done);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            Fail(QStringLiteral("sending \"%1\" failed: %2").arg(QString::fromLatin1(command), SystemText(errno)));
        // An interrupted or not yet possible write returns -1 and counts as 0 bytes, so the same
        // part is tried again.
        done += std::max<ssize_t>(n, 0);
    }
}

// True means that the caller should look at the buffer again, even if nothing was added; false
// means that time ran out. Real failures throw.
bool ScpiChannel::ReadSome(QDeadlineTimer deadline) {
    char chunk[512];
    ssize_t n = -1;
    if (url_.kind == ReferenceUrl::Kind::Usbtmc) {
        // Checked here because SetDriverTimeout grants at least 100 ms each time, so small pieces
        // without a line end could keep ReadLine going past its deadline.
        if (deadline.hasExpired())
            return false;
        SetDriverTimeout(deadline);
        n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == ETIMEDOUT)
            return false;
    } else {
        if (!WaitFor(POLLIN, deadline))
            return false;
        n = ::read(fd_, chunk, sizeof chunk);
        // Nothing was read, but ReadLine comes back here and waits again under the same deadline.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
    }
    if (n == 0)
        Fail(QStringLiteral("the meter closed the connection"));
    if (n < 0)
        Fail(QStringLiteral("reading failed: %1").arg(SystemText(errno)));
    buffer_.append(chunk, n);
    return true;
}

std::optional<QByteArray> ScpiChannel::ReadLine(QDeadlineTimer deadline) {
    if (fd_ < 0)
        Fail(QStringLiteral("not connected"));
    qsizetype end = -1;
    // An answer can arrive in several pieces, so reading goes on until the buffer holds a line
    // end.
    while ((end = buffer_.indexOf('\n')) < 0) {
        // Bounds the memory a meter can use up without ending its line: the buffer stops at 4096 +
        // 512 = 4608 bytes at most.
        if (buffer_.size() > kMaxAnswer)
            Fail(QStringLiteral("an answer of more than %1 bytes").arg(kMaxAnswer));
        if (!ReadSome(deadline)) {
            // A late answer would be taken for the next one's: start afresh.
            Close();
            return std::nullopt;
        }
    }
    QByteArray line = buffer_.first(end);
    // Takes the line end away too and keeps what follows it. For "12.5" ended by CR and LF, end is
    // 5, six bytes go, and the CR is cut off below.
    buffer_.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace merlow::calibration
