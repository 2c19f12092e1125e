#pragma once
// Reading a file the user names, safely: only a regular file is read, its
// size is checked before any byte is, and no more than a bound is read. A
// FIFO, a device or a folder is refused at once instead of waiting for a
// writer or reading without end.

#include <QByteArray>
#include <QString>

namespace merlow {

enum class FileReadStatus { Read, NotRegular, TooLarge, Failed };

struct FileRead {
    FileReadStatus Status = FileReadStatus::Failed;
    QByteArray Bytes;   // Read: the whole file
    QString Reason;     // otherwise: why, in words for a message ("No such file or directory")
};

FileRead ReadRegularFile(const QString& path, qint64 maxBytes);

} // namespace merlow
