#pragma once
// The desktop's keyring (service "Dalmo/merlow"), where the program's
// passwords live instead of the settings file. It answers later, on the
// caller's thread: nothing waits for it inside a window's event loop, where a
// box could open in the middle of the wait.

#include "base/Result.h"

#include <QString>

#include <functional>

class QObject;

namespace merlow::settings {

// The secret (empty when none is stored), or the keyring's reason why it
// could not be read, apart from any secret.
using SecretRead = std::function<void(const Result<QString>&)>;
using SecretWritten = std::function<void(const Result<>&)>;

// `done` runs on `context`'s thread, and never once `context` is gone.
void ReadSecret(const QString& key, QObject* context, SecretRead done);
// An empty secret removes the key.
void WriteSecret(const QString& key, const QString& secret, QObject* context, SecretWritten done);
// Waits for the answer: for programs without a window only.
Result<QString> ReadSecretNow(const QString& key);

// "The FTP password cannot be read: the keyring is missing or locked (…)"
QString KeyringFailedText(const QString& what, bool reading, const QString& failure);

} // namespace merlow::settings
