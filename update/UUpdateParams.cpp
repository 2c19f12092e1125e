/*
 * Gathers the parameters of the FTP update from the system-wide key or, if that cannot be opened
 * and the user agrees, from built-in defaults. The password comes separately through the services
 * in both cases. The host is kept as one text, which SplitFtpHost can divide into host and port.
 */
#include "update/UUpdateParams.h"

#include "update/UUpdateKey.h"

namespace merlow {
namespace {

const QString kSection = QStringLiteral("ftpupdate");

} // namespace

QString UpdateSiteDomain() { return QStringLiteral(MERLOW_UPDATE_DOMAIN); }
QString UpdateSiteWebAddress() { return QStringLiteral(MERLOW_UPDATE_WEB); }

TRegUpdate DefaultRegUpdate() {
    TRegUpdate reg;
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

bool IsPlainFileName(const QString& name) {
    // Two dots are refused anywhere in the name, so "a..b.exe" fails just as "../b.exe" does,
    // while "merlowsetup.exe" passes.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QStringLiteral("..")) && name != QStringLiteral(".");
}

QString UpdateKeyLocation() { return TUpdateKey().Location(); }

bool OpenUpdateKey() { return TUpdateKey().CanOpen(); }

bool ReadUpdateKey(TRegUpdate& reg, const UpdateServices& services) {
    TUpdateKey key;
    // Leaves reg untouched, so the caller can still decide what to put there.
    if (!key.CanOpen())
        return false;
    const TRegUpdate defaults = DefaultRegUpdate();
    const auto read = [&](const char* name, QString TRegUpdate::*field) {
        // The default steps in for an absent value; one that is present but empty stays empty.
        reg.*field = key.Value(kSection, QLatin1String(name)).value_or(defaults.*field);
    };
    read("ftphost", &TRegUpdate::ftphost);
    read("ftplogin", &TRegUpdate::ftplogin);
    read("ftpdir", &TRegUpdate::ftpdir);
    read("updateinfo", &TRegUpdate::updateinfo);
    read("localversion", &TRegUpdate::localversion);
    read("localdescription", &TRegUpdate::localdescription);
    read("installername", &TRegUpdate::installername);
    reg.ftppassword = services.readFtpPassword().text;
    return true;
}

bool ReadRegUpdate(TRegUpdate& reg, const UpdateServices& services, const UpdatePrompt& ask) {
    if (ReadUpdateKey(reg, services))
        return true;
    const MessageAnswer answer = ask({kMessageTitle, UpdateKeyQuestion(UpdateKeyLocation()),
                                              MessageIcon::Warning, MessageButtons::YesNo});
    // Any answer but Yes keeps the parameters the caller passed in.
    if (answer != MessageAnswer::Yes)
        return false;
    reg = DefaultRegUpdate();
    // The password is kept apart from the key, so it may well be there.
    reg.ftppassword = services.readFtpPassword().text;
    return true;
}

FtpHostPort SplitFtpHost(const QString& ftphost) {
    const QString text = ftphost.trimmed();
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // One colon only: more is an IPv6 address without a port.
    if (colon > 0 && text.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        const int port = text.mid(colon + 1).toInt(&ok);
        // "host:2121" gives "host" and 2121. With "host:70000" the number is out of range, so the
        // text stays whole and goes with port 21, the standard FTP port.
        if (ok && port > 0 && port < 65536)
            return {text.left(colon), port};
    }
    return {text, 21};
}

} // namespace merlow
