#include "publish/BrokerPassword.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace merlow::publish {
namespace {

const QString kService = QStringLiteral("Dalmo/merlow");
const QString kKey = QStringLiteral("mqttpassword");

// The keyring answers asynchronously; its callers want the answer at once.
void RunToEnd(QKeychain::Job& job) {
    job.setAutoDelete(false);
    job.setKey(kKey);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QString KeyringFailed(const QKeychain::Job& job) {
    return QStringLiteral("The MQTT password cannot be %1: the keyring is missing or locked (")
               .arg(qobject_cast<const QKeychain::ReadPasswordJob*>(&job) ? "read" : "stored") +
           job.errorString() + u')';
}

} // namespace

StoredPassword ReadBrokerPassword() {
    QKeychain::ReadPasswordJob job(kService);
    RunToEnd(job);
    if (job.error() == QKeychain::NoError)
        return {job.textData(), {}};
    if (job.error() != QKeychain::EntryNotFound)
        return {{}, KeyringFailed(job)};
    return {};
}

QString WriteBrokerPassword(const QString& password) {
    if (password.isEmpty()) {
        QKeychain::DeletePasswordJob job(kService);
        RunToEnd(job);
        return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound ? QString()
                                                                                            : KeyringFailed(job);
    }
    QKeychain::WritePasswordJob job(kService);
    job.setTextData(password);
    RunToEnd(job);
    return job.error() == QKeychain::NoError ? QString() : KeyringFailed(job);
}

} // namespace merlow::publish
