#pragma once
// The broker's password lives in the desktop's keyring (key
// "mqttpassword"), as the update's FTP password does: never in the settings
// file, never logged or shown.

#include "base/Result.h"

#include <QString>

#include <functional>

class QObject;

namespace merlow::publish {

// The password (empty when there is none), or why the keyring gave none.
using PasswordRead = std::function<void(const Result<QString>&)>;
// Why the password could not be stored, when it could not.
using PasswordWritten = std::function<void(const Result<>&)>;

// Answers later, on `context`'s thread (see settings::ReadSecret).
void ReadBrokerPassword(QObject* context, PasswordRead done);
// An empty text removes the password.
void WriteBrokerPassword(const QString& password, QObject* context, PasswordWritten done);
// Waits for the keyring: for the command-line tool.
Result<QString> ReadBrokerPasswordNow();

} // namespace merlow::publish
