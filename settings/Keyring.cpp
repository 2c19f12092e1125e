#include "settings/Keyring.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace merlow::settings {
namespace {

const QString kService = QStringLiteral("Dalmo/merlow");

// A missing entry is no failure: there is simply no secret.
KeyringAnswer AnswerOf(const QKeychain::Job& job, const QString& text) {
    if (job.error() == QKeychain::NoError)
        return {text, {}};
    if (job.error() == QKeychain::EntryNotFound)
        return {};
    return {{}, job.errorString()};
}

// The job deletes itself once it has finished.
void Run(QKeychain::Job* job, const QString& key, QObject* context, KeyringDone done,
         std::function<QString(QKeychain::Job&)> secretOf) {
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [done = std::move(done), secretOf = std::move(secretOf)](QKeychain::Job* finished) {
                         done(AnswerOf(*finished, secretOf(*finished)));
                     });
    job->start();
}

} // namespace

void ReadSecret(const QString& key, QObject* context, KeyringDone done) {
    Run(new QKeychain::ReadPasswordJob(kService), key, context, std::move(done), [](QKeychain::Job& job) {
        return static_cast<QKeychain::ReadPasswordJob&>(job).textData();
    });
}

void WriteSecret(const QString& key, const QString& secret, QObject* context, KeyringDone done) {
    const auto none = [](QKeychain::Job&) { return QString(); };
    if (secret.isEmpty()) {
        Run(new QKeychain::DeletePasswordJob(kService), key, context, std::move(done), none);
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setTextData(secret);
    Run(job, key, context, std::move(done), none);
}

KeyringAnswer ReadSecretNow(const QString& key) {
    QEventLoop loop;
    KeyringAnswer answer;
    bool answered = false;
    ReadSecret(key, &loop, [&](const KeyringAnswer& a) {
        answer = a;
        answered = true;
        loop.quit();
    });
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answer;
}

QString KeyringFailedText(const QString& what, bool reading, const QString& failure) {
    return QStringLiteral("The %1 password cannot be %2: the keyring is missing or locked (")
               .arg(what, reading ? QStringLiteral("read") : QStringLiteral("stored")) +
           failure + u')';
}

} // namespace merlow::settings
