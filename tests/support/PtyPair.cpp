/*
 * Opens a pseudo-terminal and plays one end of it. Send and Trickle write to the master and
 * Receive reads from it, while Pending counts the unread bytes on the slave, which tells Send that
 * its bytes have arrived. CloseMaster may come before destruction and may be repeated, since it
 * resets the descriptor to -1.
 */
#include "tests/support/PtyPair.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

PtyPair::PtyPair() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // Without raw mode the terminal layer would echo bytes back to the master, hold input until a
    // newline and translate line ends.
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    slavePath_ = QString::fromLocal8Bit(name);
}

PtyPair::PtyPair(const QString& linkPath) : PtyPair() {
    const QByteArray link = QFile::encodeName(linkPath);
    // symlink fails on a name that exists, so the old one goes first; a missing one is no error
    // here.
    unlink(link.constData());
    if (symlink(QFile::encodeName(slavePath_).constData(), link.constData()) != 0)
        throw std::runtime_error("symlink to the pty failed");
    linkPath_ = linkPath;
}

// The link goes with the pair: the kernel soon gives its pty number to
// another test's pair, and a name left behind would lead into that one.
PtyPair::~PtyPair() {
    CloseMaster();
    close(slave_);
    if (!linkPath_.isEmpty() && QFile::symLinkTarget(linkPath_) == slavePath_)
        QFile::remove(linkPath_);
}

void PtyPair::CloseMaster() {
    if (master_ >= 0)
        close(master_);
    master_ = -1;
}

int PtyPair::Pending() const {
    int count = 0;
    ioctl(slave_, FIONREAD, &count);
    return count;
}

void PtyPair::Send(const QByteArray& bytes) {
    // Bytes still unread from before count too: with 5 waiting and 3 sent, the wait below ends at
    // 8.
    const int before = Pending();
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.constData() + done, bytes.size() - done);
        if (n < 0)
            throw std::runtime_error("write to pty master failed");
        done += n;
    }
    // The kernel hands master writes to the other side from a work queue.
    const QDeadlineTimer deadline(2000);
    // A reader draining the line meanwhile keeps the count short; the loop then runs out its 2 s
    // and returns without an error.
    while (Pending() < before + bytes.size() && !deadline.hasExpired())
        QThread::usleep(200);
}

void PtyPair::Trickle(const QByteArray& bytes, int gapUs) {
    for (char c : bytes) {
        if (write(master_, &c, 1) != 1)
            return;
        usleep(static_cast<useconds_t>(gapUs));
    }
}

QByteArray PtyPair::Receive(int minBytes, int timeoutMs) {
    QByteArray got;
    const QDeadlineTimer deadline(timeoutMs);
    // One read may bring more than minBytes, and all of it is returned; on a timeout the caller
    // gets whatever came, perhaps nothing.
    while (got.size() < minBytes && !deadline.hasExpired()) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, n);
    }
    return got;
}
