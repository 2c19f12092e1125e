#include "update/FtpPassword.h"

#include "settings/Keyring.h"

namespace merlow::update {

void ReadFtpPasswordFromStore(QObject* context, FtpPasswordDone done) {
    settings::ReadSecret(QStringLiteral("ftppassword"), context,
                         [done = std::move(done)](const settings::KeyringAnswer& answer) {
                             done(answer.failure.isEmpty()
                                      ? FtpPassword{answer.text, {}}
                                      : FtpPassword{{},
                                                    settings::KeyringFailedText(QStringLiteral("FTP"), true,
                                                                                answer.failure)});
                         });
}

} // namespace merlow::update
