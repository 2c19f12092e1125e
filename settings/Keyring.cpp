/*
 * Turns QtKeychain jobs into Result values for the caller's callback. ReadSecret and WriteSecret
 * each build a job and hand it to Run, which sets the key, connects the callback and starts the
 * job. ReadSecretNow runs ReadSecret inside a local event loop to make the answer synchronous.
 */
#include "settings/Keyring.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace merlow::settings {
namespace {

const QString kService = QStringLiteral("Dalmo/merlow");

// A missing entry is no failure: there is simply no secret.
Result<> Outcome(const QKeychain::Job& job) {
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound)
        return {};
    return Failure(job.errorString());
}

// The job deletes itself once it has finished.
template <typename Done> void Run(QKeychain::Job* job, const QString& key, QObject* context, Done done) {
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [done = std::move(done)](QKeychain::Job* finished) { done(*finished); });
    job->start();
}

} // namespace

void ReadSecret(const QString& key, QObject* context, SecretRead done) {
    Run(new QKeychain::ReadPasswordJob(kService), key, context, [done = std::move(done)](QKeychain::Job& job) {
        if (const Result<> outcome = Outcome(job); !outcome)
            return done(Failure(outcome.error()));
        // The cast holds because Run passes back the very job created above. A missing entry also
        // gets here, since Outcome counts it as success.
        done(static_cast<QKeychain::ReadPasswordJob&>(job).textData());
    });
}

void WriteSecret(const QString& key, const QString& secret, QObject* context, SecretWritten done) {
    const auto answer = [done = std::move(done)](QKeychain::Job& job) { done(Outcome(job)); };
    // Deleting a key that was never stored ends in EntryNotFound, which Outcome also counts as
    // success.
    if (secret.isEmpty()) {
        Run(new QKeychain::DeletePasswordJob(kService), key, context, answer);
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(kService);
    job->setTextData(secret);
    Run(job, key, context, answer);
}

Result<QString> ReadSecretNow(const QString& key) {
    QEventLoop loop;
    Result<QString> answer;
    bool answered = false;
    ReadSecret(key, &loop, [&](const Result<QString>& a) {
        answer = a;
        answered = true;
        loop.quit();
    });
    // If the callback has already run, its quit() came before exec() and had no effect, so
    // entering the loop now would wait for good.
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
