/*
 * Turns the text of an update information file into the strings shown to the user. ReadUpdateInfo
 * fills the server's fields of the record and derives two version messages from them;
 * ShowUpdateInfo then arranges the record into label texts without changing it. The local version
 * has to be in the record before the read, because the comparison uses it.
 */
#include "update/UUpdateInfo.h"

#include "update/UInfoFile.h"

#include <QFile>

namespace merlow {
namespace {

// Within a label the parts are joined by LF CR; the first part always
// counts, an empty later part is skipped.
QString JoinParts(const QString& first, const QString& second, const QString& third = {}) {
    QString text = first;
    // Parts "a", "" and "c" give "a", LF CR, "c"; an empty first part followed by "b" gives a text
    // that begins with LF CR.
    for (const QString* part : {&second, &third})
        if (!part->isEmpty())
            text += QStringLiteral("\n\r") + *part;
    return text;
}

} // namespace

void ClearUpdateInfo(TUpdateInfo& info) { info = TUpdateInfo{}; }

bool IsNewerVersion(const QString& newversion, const QString& localversion) {
    // Equal texts give 0 and so do not count as newer.
    return QString::compare(newversion, localversion, Qt::CaseSensitive) > 0;
}

bool ReadUpdateInfo(TUpdateInfo& info, const QString& path) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    // A file that does not open is parsed as empty bytes, so the fields below are assigned on both
    // paths.
    const QHash<QString, QString> values =
        ReadIniSection(opened ? file.readAll() : QByteArray(), QStringLiteral("AppUpdate"));
    const auto read = [&](const char* key, QString TUpdateInfo::*field) {
        info.*field = values.value(QLatin1String(key));
    };
    read("newversion", &TUpdateInfo::newversion);
    read("description", &TUpdateInfo::description);
    read("msga", &TUpdateInfo::msga);
    read("msgb", &TUpdateInfo::msgb);
    read("msgc", &TUpdateInfo::msgc);
    read("msgd", &TUpdateInfo::msgd);
    read("msge", &TUpdateInfo::msge);
    read("msgf", &TUpdateInfo::msgf);
    read("actionmsg", &TUpdateInfo::actionmsg);
    read("scripturl", &TUpdateInfo::scripturl);
    const bool newer = IsNewerVersion(info.newversion, info.localversion);
    info.versionmsg1 = newer ? QString() : kLatestInstalledText;
    info.versionmsg2 = newer ? QString() : kBetaTestText;
    return opened;
}

TUpdateLabels ShowUpdateInfo(const TUpdateInfo& info) {
    // The initialisers are positional and must keep the member order of TUpdateLabels.
    return {info.localdescription,
            info.description,
            info.actionmsg,
            JoinParts(info.versionmsg1, info.versionmsg2),
            JoinParts(info.msga, info.msgb, info.msgc),
            JoinParts(info.msgd, info.msge, info.msgf)};
}

} // namespace merlow
