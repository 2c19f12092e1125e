#pragma once
// Writing a file whole or not at all. QFileDevice buffers its writes and
// QSaveFile commits even when a buffered flush failed part way (a full disk,
// a size limit), so the bytes go straight to the descriptor and every one is
// checked before the new file replaces the old.

#include "base/Result.h"

#include <QByteArrayView>
#include <QString>

namespace merlow {

// Writes all of `bytes` to the descriptor, retrying short writes; false
// (errno set) when any byte could not be written.
bool WriteAllBytes(int fd, QByteArrayView bytes);

// Replaces `path` with `bytes` only once all of them are on disk. On failure
// the old file is as it was, no temporary file stays behind and the failure
// holds the system's reason, such as "No space left on device".
// Only a regular file is replaced: a device or a pipe (FIFO) is written
// where it is, and a folder or a socket is refused with the reason.
[[nodiscard]] Result<> WriteFileChecked(const QString& path, QByteArrayView bytes);

} // namespace merlow
