/*
 * Reads the whole file once, at construction, and answers each lookup from that copy, so later
 * edits to the file are not seen.
 */
#include "update/UpdateKey.h"

#include "update/InfoFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace merlow::update {

QString SystemUpdateKeyFile() {
    return QSettings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Dalmo"), QStringLiteral("merlow"))
        .fileName();
}

UpdateKey::UpdateKey(const QString& file) : location_(file) {
    QFile key(location_);
    readable_ = QFileInfo(location_).isFile() && key.open(QIODevice::ReadOnly);
    if (readable_)
        text_ = key.readAll();
}

std::optional<QString> UpdateKey::Value(const QString& section, const QString& name) {
    if (!readable_)
        return std::nullopt;
    // The last section parsed stays in values_, so a run of lookups in one section parses the text
    // once; alternating between two sections parses it again at each switch.
    if (section_.isNull() || section_.compare(section, Qt::CaseInsensitive) != 0) {
        section_ = section;
        values_ = ReadIniSection(text_, section);
    }
    const auto found = values_.constFind(name.toLower());
    return found == values_.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

} // namespace merlow::update
