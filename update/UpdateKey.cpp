#include "update/UpdateKey.h"

#include "update/InfoFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace merlow::update {

UpdateKey::UpdateKey()
    : location_(QSettings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Dalmo"),
                          QStringLiteral("merlow"))
                    .fileName()) {
    QFile file(location_);
    readable_ = QFileInfo(location_).isFile() && file.open(QIODevice::ReadOnly);
    if (readable_)
        text_ = file.readAll();
}

std::optional<QString> UpdateKey::Value(const QString& section, const QString& name) {
    if (!readable_)
        return std::nullopt;
    if (section_.isNull() || section_.compare(section, Qt::CaseInsensitive) != 0) {
        section_ = section;
        values_ = ReadIniSection(text_, section);
    }
    const auto found = values_.constFind(name.toLower());
    return found == values_.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

} // namespace merlow::update
