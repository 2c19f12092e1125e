/*
 * Looks up text in the system-wide settings by section and name. Value first finds the stored
 * spelling of the section, then that of the key inside it, and reads with that spelling. An absent
 * section or key gives nullopt, which a caller can tell from a value that is present but empty.
 */
#include "update/UUpdateKey.h"

#include "settings/UKeyStore.h"

#include <QFileInfo>
#include <QStringList>

namespace merlow {

TUpdateKey::TUpdateKey()
    : settings_(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Dalmo"),
                QStringLiteral("merlow")) {}

bool TUpdateKey::CanOpen() const {
    const QFileInfo file(settings_.fileName());
    return file.isFile() && file.isReadable() && settings_.status() == QSettings::NoError;
}

std::optional<QString> TUpdateKey::Value(const QString& section, const QString& name) {
    const QString group = FindIgnoringCase(settings_.childGroups(), section);
    if (group.isEmpty())
        return std::nullopt;
    settings_.beginGroup(group);
    const QString key = FindIgnoringCase(settings_.childKeys(), name);
    std::optional<QString> text;
    if (!key.isEmpty()) {
        const QVariant v = settings_.value(key);
        // An unquoted "1,1,1,0" reads as a list; the version must come back
        // exactly as written for the text comparison.
        text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(','))
                                                    : v.toString();
    }
    // The group is state of settings_ itself: left open, the next lookup would search inside it.
    settings_.endGroup();
    return text;
}

} // namespace merlow
