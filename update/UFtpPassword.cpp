/*
 * Gives the FTP password at once, from an installed reader or else from the keychain. The reader
 * and the last problem text are process-wide and unlocked, so they must not be used from several
 * threads at once.
 */
#include "update/UFtpPassword.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace merlow {
namespace {

FtpPasswordReader& Reader() {
    static FtpPasswordReader reader;
    return reader;
}

QString& Problem() {
    static QString problem;
    return problem;
}

// The store answers asynchronously; wait for it here, the one caller wants
// the text at once.
QString ReadFromCredentialStore() {
    QKeychain::ReadPasswordJob job(QStringLiteral("Dalmo/merlow"));
    // The job is on the stack, so it must not delete itself.
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("ftppassword"));
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    // Had the job finished inside start(), quit() would have come too early and exec() would wait
    // for good.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() == QKeychain::NoError)
        return job.textData();
    // A missing entry is a normal answer: empty text, no problem noted.
    if (job.error() != QKeychain::EntryNotFound)
        Problem() = QStringLiteral("The FTP password cannot be read: the keyring is missing or locked (") +
                    job.errorString() + u')';
    return {};
}

} // namespace

FtpPasswordReader SetFtpPasswordReader(FtpPasswordReader reader) {
    FtpPasswordReader previous = std::move(Reader());
    Reader() = std::move(reader);
    return previous;
}

QString ReadFtpPassword() {
    Problem().clear();
    return Reader() ? Reader()() : ReadFromCredentialStore();
}

QString FtpPasswordProblem() { return Problem(); }

} // namespace merlow
