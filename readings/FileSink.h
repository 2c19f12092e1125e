#pragma once
// A file written straight through to the system, for the recordings and the
// reading log: every failure comes back as a text that names the file and
// the system's reason (a full disk, a folder that went away).

#include "base/Result.h"

#include <QByteArray>
#include <QString>

namespace merlow::readings {

class FileSink {
public:
    FileSink() = default;
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // Creates or empties `path`; with `fresh`, fails where a file is there
    // already rather than overwrite it.
    Result<> Open(const QString& path, bool fresh = false);
    // All of `bytes` or, where that fails, none of them.
    Result<> Write(const QByteArray& bytes);
    Result<> Close();
    // A file whose folder was removed or renamed takes writes without a
    // word and is lost: whether the path still names the open file.
    Result<> CheckStillThere() const;

    bool IsOpen() const { return fd_ >= 0; }
    const QString& Path() const { return path_; }
    qint64 Size() const { return size_; }

private:
    std::unexpected<QString> Failed(const char* what, int error) const;
    void CutBackTo(qint64 size);

    int fd_ = -1;
    QString path_;
    qint64 size_ = 0;
};

} // namespace merlow::readings
