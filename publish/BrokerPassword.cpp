#include "publish/BrokerPassword.h"

#include "settings/Keyring.h"

namespace merlow::publish {
namespace {

const QString kKey = QStringLiteral("mqttpassword");

StoredPassword PasswordOf(const settings::KeyringAnswer& answer) {
    if (answer.failure.isEmpty())
        return {answer.text, {}};
    return {{}, settings::KeyringFailedText(QStringLiteral("MQTT"), true, answer.failure)};
}

} // namespace

void ReadBrokerPassword(QObject* context, std::function<void(const StoredPassword&)> done) {
    settings::ReadSecret(kKey, context, [done = std::move(done)](const settings::KeyringAnswer& answer) {
        done(PasswordOf(answer));
    });
}

void WriteBrokerPassword(const QString& password, QObject* context, std::function<void(const QString&)> done) {
    settings::WriteSecret(kKey, password, context, [done = std::move(done)](const settings::KeyringAnswer& answer) {
        done(answer.failure.isEmpty() ? QString()
                                      : settings::KeyringFailedText(QStringLiteral("MQTT"), false, answer.failure));
    });
}

StoredPassword ReadBrokerPasswordNow() { return PasswordOf(settings::ReadSecretNow(kKey)); }

} // namespace merlow::publish
