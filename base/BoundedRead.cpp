/*
 * Reads a whole file into memory under a size bound and turns each refusal into a status with
 * words for the user. The file is opened first and then judged through its descriptor, so what was
 * checked is also what is read, even if the path is replaced meanwhile. The buffer starts from the
 * reported size and grows only if more bytes turn up.
 */
#include "base/BoundedRead.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace merlow {
namespace {

QString SystemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe (FIFO)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket");
    return QStringLiteral("it is not a regular file");
}

FileRead Refused(FileReadStatus status, const QString& reason) { return {status, {}, reason}; }

} // namespace

FileRead ReadRegularFile(const QString& path, qint64 maxBytes) {
    // Without blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Refused(FileReadStatus::Failed, SystemReason());
    // Closes the descriptor on every return below. The reason text is built before this runs, so
    // close() cannot change the errno it is taken from.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Refused(FileReadStatus::Failed, SystemReason());
    if (!S_ISREG(st.st_mode))
        return Refused(FileReadStatus::NotRegular, KindOf(st.st_mode));
    const auto tooLarge = [&] {
        // Whole mebibytes, rounded down: a bound of 5242880 reads as "5 MB".
        return Refused(FileReadStatus::TooLarge,
                       QStringLiteral("the file is larger than %1 MB").arg(maxBytes / (1024 * 1024)));
    };
    if (st.st_size > maxBytes)
        return tooLarge();
    // The file may grow while it is read: one byte past the bound tells.
    FileRead read{FileReadStatus::Read, QByteArray(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized), {}};
    qsizetype done = 0;
    for (;;) {
        // A 100-byte file gets 101 bytes of room, and the spare one lets the next read report the
        // end. If that fills too, the buffer grows to 101 * 2 + 4096 = 4298 bytes, but never past
        // maxBytes + 1. As `done` is within the bound here, there is always new room, so a read of
        // 0 can only mean the end of the file.
        if (done == read.Bytes.size()) {
            if (done > maxBytes)
                return tooLarge();
            read.Bytes.resize(std::min<qsizetype>(done * 2 + 4096, maxBytes + 1));
        }
        const ssize_t n = ::read(fd, read.Bytes.data() + done, static_cast<size_t>(read.Bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Refused(FileReadStatus::Failed, SystemReason());
        if (n == 0)
            break;
        done += n;
    }
    if (done > maxBytes)
        return tooLarge();
    read.Bytes.truncate(done);
    return read;
}

} // namespace merlow
