/*
 * Writes bytes to a POSIX descriptor without a buffer of its own, so a failure surfaces in the
 * call that met it. A descriptor of -1 means closed. The path and size outlive closing, so a late
 * error can still name its file.
 */
#include "readings/FileSink.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merlow::readings {

FileSink::~FileSink() { (void)Close(); }

std::unexpected<QString> FileSink::Failed(const char* what, int error) const {
    return Failure(QStringLiteral("cannot %1 %2: %3")
                       .arg(QLatin1String(what), path_, QString::fromLocal8Bit(std::strerror(error))));
}

Result<> FileSink::Open(const QString& path, bool fresh) {
    (void)Close();
    path_ = path;
    size_ = 0;
    // O_EXCL makes the existence check and the creation one step, so no file can appear in
    // between.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (fresh ? O_EXCL : O_TRUNC);
    fd_ = ::open(QFile::encodeName(path).constData(), flags, 0644);
    if (fd_ < 0)
        return Failed("create", errno);
    return {};
}

Result<> FileSink::Write(const QByteArray& bytes) {
    if (fd_ < 0)
        return Failed("write", EBADF);
    const qint64 before = size_;
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved before the cut-back, whose own calls may overwrite errno. A write of zero
            // bytes sets no errno and is reported as a full disk.
            const int error = n < 0 ? errno : ENOSPC;
            CutBackTo(before);
            return Failed("write", error);
        }
        data += n;
        left -= n;
        size_ += n;
    }
    return {};
}

// Callers hand over whole rows: a write that stopped part way (a full disk)
// is taken back, so that the file ends with a whole row.
void FileSink::CutBackTo(qint64 size) {
    // Truncating leaves the file offset alone, so it is moved back too; otherwise the next write
    // would leave a gap of zeros. With 100 bytes held and 40 of 60 new ones written, both return
    // from 140 to 100.
    if (size_ == size || ::ftruncate(fd_, size) != 0 || ::lseek(fd_, size, SEEK_SET) != size)
        return;
    size_ = size;
}

Result<> FileSink::Close() {
    if (fd_ < 0)
        return {};
    const int fd = fd_;
    // Cleared before closing, so that a failed close is not tried again on a number the system may
    // have given to another file.
    fd_ = -1;
    // A network file system may say only now that the data did not go out.
    if (::close(fd) != 0 && errno != EINTR)
        return Failed("write", errno);
    return {};
}

Result<> FileSink::CheckStillThere() const {
    if (fd_ < 0)
        return {};
    struct stat held {}, named {};
    if (::fstat(fd_, &held) != 0)
        return Failed("write", errno);
    if (::stat(QFile::encodeName(path_).constData(), &named) != 0)
        return Failed("write", errno);
    if (held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return Failure(QStringLiteral("cannot write %1: the file was replaced or moved").arg(path_));
    return {};
}

} // namespace merlow::readings
