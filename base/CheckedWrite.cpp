#include "base/CheckedWrite.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace merlow {
namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A device or a pipe takes the bytes where it is: a file renamed over it
// would replace the node itself (as root even in /dev).
Result<> WriteSpecialFile(const QString& path, const struct stat& st, QByteArrayView bytes) {
    if (S_ISDIR(st.st_mode))
        return Failure(QStringLiteral("it is a folder"));
    if (S_ISSOCK(st.st_mode))
        return Failure(QStringLiteral("it is a socket, which takes no file"));
    // Not blocking: a pipe nobody reads from would wait for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Failure(errno == ENXIO && S_ISFIFO(st.st_mode)
                               ? QStringLiteral("it is a pipe (FIFO) that no program reads from")
                               : SystemReason(errno));
    const int flags = ::fcntl(fd, F_GETFL);
    bool written = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && WriteAllBytes(fd, bytes);
    int reason = errno;
    if (::close(fd) != 0 && written && errno != EINTR) {
        written = false;
        reason = errno;
    }
    if (!written)
        return Failure(SystemReason(reason));
    return {};
}

} // namespace

bool WriteAllBytes(int fd, QByteArrayView bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

Result<> WriteFileChecked(const QString& path, QByteArrayView bytes) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Through a symbolic link to what it names, as QSaveFile does.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return WriteSpecialFile(path, st, bytes);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure(file.errorString());
    // A file system may report a full disk only when the data reaches it.
    if (!WriteAllBytes(file.handle(), bytes) || ::fdatasync(file.handle()) != 0) {
        const QString reason = SystemReason(errno);
        file.cancelWriting();
        return Failure(reason);
    }
    if (!file.commit())
        return Failure(file.errorString());
    // A folder removed at the last moment leaves nothing to find.
    if (::stat(name.constData(), &st) != 0)
        return Failure(SystemReason(errno));
    if (!S_ISREG(st.st_mode) || st.st_size != bytes.size())
        return Failure(QStringLiteral("the file was changed while it was written"));
    return {};
}

} // namespace merlow
