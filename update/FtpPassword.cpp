/*
 * Asks the shared secret reader for one key, passes a good answer on untouched, and has a failure
 * reworded by KeyringFailedText before `done` gets it.
 */
#include "update/FtpPassword.h"

#include "settings/Keyring.h"

namespace merlow::update {

void ReadFtpPasswordFromStore(QObject* context, FtpPasswordDone done) {
    settings::ReadSecret(QStringLiteral("ftppassword"), context,
                         [done = std::move(done)](const Result<QString>& answer) {
                             if (answer)
                                 return done(answer);
                             done(Failure(settings::KeyringFailedText(QStringLiteral("FTP"), true, answer.error())));
                         });
}

} // namespace merlow::update
