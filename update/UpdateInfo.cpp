/*
 * Reads the information file into a record and lays that record out as label texts. UpdateFlow
 * clears the record, puts in the installed version, calls ReadUpdateInfo once the file has arrived
 * and ShowUpdateInfo whenever the labels are rebuilt. Reading before the installed version is set
 * would compare against an empty text.
 */
#include "update/UpdateInfo.h"

#include "update/InfoFile.h"

#include <QFile>

namespace merlow::update {
namespace {

// Within a label the parts are joined by LF CR; the first part always
// counts, an empty later part is skipped.
QString JoinParts(const QString& first, const QString& second, const QString& third = {}) {
    QString text = first;
    // With two arguments the third is the empty default, which the loop skips like any other empty
    // part.
    for (const QString* part : {&second, &third})
        if (!part->isEmpty())
            text += QStringLiteral("\n\r") + *part;
    return text;
}

} // namespace

void ClearUpdateInfo(UpdateInfo& info) { info = UpdateInfo{}; }

bool IsNewerVersion(const QString& newversion, const QString& localversion) {
    // An empty newversion cannot sort after anything, so an unreadable file counts as not newer.
    return QString::compare(newversion, localversion, Qt::CaseSensitive) > 0;
}

bool ReadUpdateInfo(UpdateInfo& info, const QString& path) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QHash<QString, QString> values =
        ReadIniSection(opened ? file.readAll() : QByteArray(), QStringLiteral("AppUpdate"));
    const auto read = [&](const char* key, QString UpdateInfo::*field) {
        // Assigned even when the key is absent, so a text from an earlier read does not linger.
        info.*field = values.value(QLatin1String(key));
    };
    read("newversion", &UpdateInfo::newversion);
    read("description", &UpdateInfo::description);
    read("msga", &UpdateInfo::msga);
    read("msgb", &UpdateInfo::msgb);
    read("msgc", &UpdateInfo::msgc);
    read("msgd", &UpdateInfo::msgd);
    read("msge", &UpdateInfo::msge);
    read("msgf", &UpdateInfo::msgf);
    read("actionmsg", &UpdateInfo::actionmsg);
    read("scripturl", &UpdateInfo::scripturl);
    const bool newer = IsNewerVersion(info.newversion, info.localversion);
    // Both messages are set in either case: a newer version on a second read clears what the first
    // one left.
    info.versionmsg1 = newer ? QString() : kLatestInstalledText;
    info.versionmsg2 = newer ? QString() : kBetaTestText;
    return opened;
}

UpdateLabels ShowUpdateInfo(const UpdateInfo& info) {
    // The version messages land in AppReport1, the label that UpdateFlow later overwrites with its
    // download reports.
    return {info.localdescription,
            info.description,
            info.actionmsg,
            JoinParts(info.versionmsg1, info.versionmsg2),
            JoinParts(info.msga, info.msgb, info.msgc),
            JoinParts(info.msgd, info.msge, info.msgf)};
}

} // namespace merlow::update
