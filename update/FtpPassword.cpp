#include "update/FtpPassword.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace merlow::update {

// The store answers asynchronously; wait for it here, the one caller wants
// the text at once.
FtpPassword ReadFtpPasswordFromStore() {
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
    if (job.error() == QKeychain::NoError)
        return {job.textData(), {}};
    if (job.error() != QKeychain::EntryNotFound)
        return {{},
                QStringLiteral("The FTP password cannot be read: the keyring is missing or locked (") +
                    job.errorString() + u')'};
    return {};
}

} // namespace merlow::update
