#pragma once
// The broker's password lives in the desktop's keyring (service
// "Dalmo/merlow", key "mqttpassword"), as the update's FTP password does:
// never in the settings file, never logged or shown.

#include <QString>

namespace merlow::publish {

struct StoredPassword {
    QString text;  // empty when there is none or no keyring runs
    QString error; // a keyring that failed says why, apart from the password
};

StoredPassword ReadBrokerPassword();
// An empty text removes the password. Returns why it could not be stored.
QString WriteBrokerPassword(const QString& password);

} // namespace merlow::publish
