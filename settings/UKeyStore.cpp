#include "settings/UKeyStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace merlow {
namespace {

const QString kOrganisation = QStringLiteral("Dalmo");
const QString kApplication = QStringLiteral("MerLow");

} // namespace

QString FindIgnoringCase(const QStringList& names, const QString& wanted) {
    if (names.contains(wanted))
        return wanted;
    for (const QString& n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

TIniKey::TIniKey() : settings_(OpenSettings()) {
    // A malformed line leaves the rest of the file readable, and QSettings
    // then keeps FormatError for good, so a failed write could not show.
    // The file has been parsed once and is cached: a second connection
    // starts clean.
    if (settings_->status() == QSettings::FormatError)
        settings_ = OpenSettings();
}

std::unique_ptr<QSettings> TIniKey::OpenSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation,
                                       kApplication);
}

QString TIniKey::Location() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication)
        .fileName();
}

bool TIniKey::Exists() const { return QFileInfo::exists(settings_->fileName()); }

bool TIniKey::Create() {
    const QString path = settings_->fileName();
    if (QFileInfo::exists(path))
        return QFileInfo(path).isFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

// A malformed line costs only the values it held: they read as defaults.
bool TIniKey::Readable() const { return settings_->status() != QSettings::AccessError; }

QString TIniKey::ExistingGroup(const QString& section) {
    const QString found = FindIgnoringCase(settings_->childGroups(), section);
    return found.isEmpty() ? section : found;
}

std::optional<QString> TIniKey::Value(const QString& section, const QString& name) {
    settings_->beginGroup(ExistingGroup(section));
    const QString key = FindIgnoringCase(settings_->childKeys(), name);
    std::optional<QString> text;
    if (!key.isEmpty()) {
        const QVariant v = settings_->value(key);
        // An unquoted comma in a hand-edited file reads as a list.
        text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QStringLiteral(", "))
                                                    : v.toString();
    }
    settings_->endGroup();
    return text;
}

void TIniKey::SetValue(const QString& section, const QString& name, const QString& text) {
    settings_->beginGroup(ExistingGroup(section));
    for (const QString& key : settings_->childKeys())
        if (key != name && key.compare(name, Qt::CaseInsensitive) == 0)
            settings_->remove(key);
    settings_->setValue(name, text);
    settings_->endGroup();
}

bool TIniKey::Flush() {
    settings_->sync();
    return settings_->status() != QSettings::AccessError;
}

} // namespace merlow
