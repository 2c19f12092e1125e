#pragma once
// The broker's password lives in the desktop's keyring (key
// "mqttpassword"), as the update's FTP password does: never in the settings
// file, never logged or shown.

#include <QString>

#include <functional>

class QObject;

namespace merlow::publish {

struct StoredPassword {
    QString text;  // empty when there is none or no keyring runs
    QString error; // a keyring that failed says why, apart from the password
};

// Answers later, on `context`'s thread (see settings::ReadSecret).
void ReadBrokerPassword(QObject* context, std::function<void(const StoredPassword&)> done);
// An empty text removes the password; `done` is given why it could not be stored.
void WriteBrokerPassword(const QString& password, QObject* context, std::function<void(const QString& why)> done);
// Waits for the keyring: for the command-line tool.
StoredPassword ReadBrokerPasswordNow();

} // namespace merlow::publish
