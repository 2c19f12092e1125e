#pragma once
// The desktop's keyring (service "Dalmo/merlow"), where the program's
// passwords live instead of the settings file. It answers later, on the
// caller's thread: nothing waits for it inside a window's event loop, where a
// box could open in the middle of the wait.

#include <QString>

#include <functional>

class QObject;

namespace merlow::settings {

struct KeyringAnswer {
    QString text;    // the secret; empty when none is stored or it failed
    QString failure; // the keyring's reason when it failed, apart from the secret
};
using KeyringDone = std::function<void(const KeyringAnswer&)>;

// `done` runs on `context`'s thread, and never once `context` is gone.
void ReadSecret(const QString& key, QObject* context, KeyringDone done);
// An empty secret removes the key; the answer carries only a failure.
void WriteSecret(const QString& key, const QString& secret, QObject* context, KeyringDone done);
// Waits for the answer: for programs without a window only.
KeyringAnswer ReadSecretNow(const QString& key);

// "The FTP password cannot be read: the keyring is missing or locked (…)"
QString KeyringFailedText(const QString& what, bool reading, const QString& failure);

} // namespace merlow::settings
