/*
 * Fills the update parameters from the machine-wide key, or from built-in defaults when the user
 * agrees to them. ReadUpdateParameters tries ReadUpdateKey first and asks only when the key cannot
 * be opened; a key that opens but lacks some values is completed without a question. The FTP host
 * is kept as raw text until SplitFtpHost takes it apart.
 */
#include "update/UpdateParameters.h"

#include "update/UpdateKey.h"

namespace merlow::update {
namespace {

const QString kSection = QStringLiteral("ftpupdate");

} // namespace

QString UpdateSiteDomain() { return QStringLiteral(MERLOW_UPDATE_DOMAIN); }
QString UpdateSiteWebAddress() { return QStringLiteral(MERLOW_UPDATE_WEB); }

UpdateParameters DefaultUpdateParameters() {
    UpdateParameters reg;
    reg.ftphost = QStringLiteral(MERLOW_FTP_HOST);
    reg.ftplogin = QStringLiteral(MERLOW_FTP_LOGIN);
    reg.ftpdir = QStringLiteral("update");
    reg.updateinfo = QStringLiteral("merlow_update.inf");
    reg.localversion = QStringLiteral("0,0,0,0");
    reg.localdescription = QStringLiteral("Local version desciption missing");
    reg.installername = QStringLiteral("merlowsetup.exe");
    return reg;
}

QString UpdateKeyQuestion(const QString& location) {
    return QStringLiteral("Unable to find registry section: HKLM\\Dalmo\\merlow\r\n(") + location +
           QStringLiteral(")\r\nDo you want to proceed with built in default update parameters?");
}

// Both slashes are refused on every platform, and ".." anywhere in the name, so "setup..exe" fails
// although it has no folder part.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QStringLiteral("..")) && name != QStringLiteral(".");
}

bool OpenUpdateKey(const QString& keyFile) { return UpdateKey(keyFile).CanOpen(); }

bool ReadUpdateKey(const QString& keyFile, UpdateParameters& reg) {
    UpdateKey key(keyFile);
    if (!key.CanOpen())
        return false;
    const UpdateParameters defaults = DefaultUpdateParameters();
    const auto read = [&](const char* name, QString UpdateParameters::*field) {
        // A missing value overwrites what `reg` held with the default, so no text from an earlier
        // read survives in these fields.
        reg.*field = key.Value(kSection, QLatin1String(name)).value_or(defaults.*field);
    };
    read("ftphost", &UpdateParameters::ftphost);
    read("ftplogin", &UpdateParameters::ftplogin);
    read("ftpdir", &UpdateParameters::ftpdir);
    read("updateinfo", &UpdateParameters::updateinfo);
    read("localversion", &UpdateParameters::localversion);
    read("localdescription", &UpdateParameters::localdescription);
    read("installername", &UpdateParameters::installername);
    return true;
}

bool ReadUpdateParameters(const QString& keyFile, UpdateParameters& reg, const UpdatePrompt& ask) {
    if (ReadUpdateKey(keyFile, reg))
        return true;
    const MessageAnswer answer = ask({kMessageTitle, UpdateKeyQuestion(keyFile),
                                              MessageIcon::Warning, MessageButtons::YesNo});
    if (answer != MessageAnswer::Yes)
        return false;
    reg = DefaultUpdateParameters();
    return true;
}

// "host:2121" gives "host" and 2121. When the part after the colon is not a number from 1 to
// 65535, as in "host:abc" or "host:70000", nothing is split off: the whole trimmed text becomes
// the host, with port 21. The same happens to a text that starts with its colon.
FtpHostPort SplitFtpHost(const QString& ftphost) {
    const QString text = ftphost.trimmed();
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // One colon only: more is an IPv6 address without a port.
    if (colon > 0 && text.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const int port = text.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536)
            return {text.left(colon), port};
    }
    return {text, 21};
}

} // namespace merlow::update
