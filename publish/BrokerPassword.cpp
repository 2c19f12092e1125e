/*
 * Keeps the broker's password under one fixed keyring key. The reads that answer later, the write
 * and the read that waits all pass their answer through the same helper, so a failure names MQTT
 * whichever way it came.
 */
#include "publish/BrokerPassword.h"

#include "settings/Keyring.h"

namespace merlow::publish {
namespace {

const QString kKey = QStringLiteral("mqttpassword");

// The keyring's reason, in a sentence that says which password it concerns.
template <typename T> Result<T> Said(const Result<T>& answer, bool reading) {
    // A success passes through unchanged; only an error is given new text.
    if (answer)
        return answer;
    return Failure(settings::KeyringFailedText(QStringLiteral("MQTT"), reading, answer.error()));
}

} // namespace

void ReadBrokerPassword(QObject* context, PasswordRead done) {
    settings::ReadSecret(kKey, context,
                         [done = std::move(done)](const Result<QString>& answer) { done(Said(answer, true)); });
}

void WriteBrokerPassword(const QString& password, QObject* context, PasswordWritten done) {
    settings::WriteSecret(kKey, password, context,
                          [done = std::move(done)](const Result<>& answer) { done(Said(answer, false)); });
}

Result<QString> ReadBrokerPasswordNow() { return Said(settings::ReadSecretNow(kKey), true); }

} // namespace merlow::publish
