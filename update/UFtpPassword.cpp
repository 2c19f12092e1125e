#include "update/UFtpPassword.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace merlow {
namespace {

FtpPasswordReader& Reader() {
    static FtpPasswordReader reader;
    return reader;
}

// The store answers asynchronously; wait for it here, the one caller wants
// the text at once.
QString ReadFromCredentialStore() {
    QKeychain::ReadPasswordJob job(QStringLiteral("Dalmo/merlow"));
    job.setAutoDelete(false);
    job.setKey(QStringLiteral("ftppassword"));
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError ? job.textData() : QString();
}

} // namespace

FtpPasswordReader SetFtpPasswordReader(FtpPasswordReader reader) {
    FtpPasswordReader previous = std::move(Reader());
    Reader() = std::move(reader);
    return previous;
}

QString ReadFtpPassword() { return Reader() ? Reader()() : ReadFromCredentialStore(); }

} // namespace merlow
