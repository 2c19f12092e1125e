#include "settings/KeyStore.h"

#include "base/DecimalText.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <string_view>

namespace merlow::settings {
namespace {

const QString kOrganisation = QStringLiteral("Dalmo");
const QString kApplication = QStringLiteral("MerLow");

// What may follow a backslash in text that QSettings' INI writer wrote.
bool StartsEscape(char c) { return std::string_view("abfnrtv\"?'\\x01234567").find(c) != std::string_view::npos; }

// A hand-edited value is read as written where the INI reader would read
// it otherwise. A backslash that escapes nothing is text: at the end of a
// line the reader would join the next line to the value (`C:\` followed by
// a section), before another character it would drop both. A quote that
// the line does not close opens text to the end of the line: the reader
// would carry it on to the following lines, and a `;` after it would be
// taken for a comment. Text that QSettings wrote is left as it is.
QByteArray ValueAsWritten(QByteArray line) {
    const QByteArray head = line.trimmed();
    const qsizetype equals = line.indexOf('=');
    if (equals < 0 || head.startsWith('[') || head.startsWith(';'))
        return line;
    qsizetype end = line.endsWith('\r') ? line.size() - 1 : line.size();
    qsizetype open = -1; // the quote that opens the text being read
    for (qsizetype i = equals + 1; i < end; ++i) {
        if (line[i] == '\\' && i + 1 < end && StartsEscape(line[i + 1])) {
            ++i;
        } else if (line[i] == '\\') {
            line.insert(i++, '\\');
            ++end;
        } else if (line[i] == '"') {
            open = open < 0 ? i : -1;
        } else if (line[i] == ';' && open < 0) {
            break; // a comment
        }
    }
    if (open >= 0) {
        line.insert(end, '"');
        line.insert(open + 1, "\\\"");
    }
    return line;
}

QByteArray ValuesAsWritten(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
        line = ValueAsWritten(line);
    return lines.join('\n');
}

// The store is QSettings' INI text, read and written by QSettings' own INI
// code through a temporary file, only with hand-edited values made to read
// as written first.
bool ReadStore(QIODevice& device, QSettings::SettingsMap& map) {
    QTemporaryFile copy;
    if (!copy.open() || copy.write(ValuesAsWritten(device.readAll())) < 0 || !copy.flush())
        return false;
    const QSettings ini(copy.fileName(), QSettings::IniFormat);
    for (const QString& key : ini.allKeys())
        map.insert(key, ini.value(key));
    return ini.status() != QSettings::AccessError;
}

bool WriteStore(QIODevice& device, const QSettings::SettingsMap& map) {
    QTemporaryFile copy;
    if (!copy.open())
        return false;
    {
        QSettings ini(copy.fileName(), QSettings::IniFormat);
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            ini.setValue(it.key(), it.value());
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return false;
    }
    // QSettings replaced the file: read it by its name, not through `copy`.
    QFile written(copy.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = written.readAll();
    return device.write(text) == text.size();
}

QSettings::Format StoreFormat() {
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("conf"), ReadStore, WriteStore);
    return format;
}

} // namespace

QString FindIgnoringCase(const QStringList& names, const QString& wanted) {
    if (names.contains(wanted))
        return wanted;
    for (const QString& n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

KeyStore::KeyStore(const QString& file) : file_(file), settings_(OpenSettings()) {
    // A malformed line leaves the rest of the file readable, and QSettings
    // then keeps FormatError for good, so a failed write could not show.
    // The file has been parsed once and is cached: a second connection
    // starts clean.
    if (settings_->status() == QSettings::FormatError)
        settings_ = OpenSettings();
}

// The store's file, read and written in the store's own format.
std::unique_ptr<QSettings> KeyStore::OpenSettings() const { return std::make_unique<QSettings>(file_, StoreFormat()); }

QString KeyStore::Location() const { return file_; }

// Found through the organisation's file beside its folder: a native
// QSettings on the store itself would parse it with the plain INI reader,
// and QSettings would then serve that parse to the store's format.
QString UserStoreFile() {
    const QString organisationFile = QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation).fileName();
    return QFileInfo(organisationFile).absolutePath() + u'/' + kOrganisation + u'/' + kApplication +
           QStringLiteral(".conf");
}

bool KeyStore::Exists() const { return QFileInfo::exists(settings_->fileName()); }

bool KeyStore::Create() {
    const QString path = settings_->fileName();
    if (QFileInfo::exists(path))
        return QFileInfo(path).isFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append);
}

// A malformed line costs only the values it held: they read as defaults.
bool KeyStore::Readable() const { return settings_->status() != QSettings::AccessError; }

QString KeyStore::ExistingGroup(const QString& section) {
    const QString found = FindIgnoringCase(settings_->childGroups(), section);
    return found.isEmpty() ? section : found;
}

std::optional<QString> KeyStore::Value(const QString& section, const QString& name) {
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

void KeyStore::SetValue(const QString& section, const QString& name, const QString& text) {
    settings_->beginGroup(ExistingGroup(section));
    for (const QString& key : settings_->childKeys())
        if (key != name && key.compare(name, Qt::CaseInsensitive) == 0)
            settings_->remove(key);
    settings_->setValue(name, text);
    settings_->endGroup();
}

bool KeyStore::Flush() {
    settings_->sync();
    return settings_->status() != QSettings::AccessError;
}

std::optional<KeyStore> OpenKeyStore(const QString& file, bool forWriting) {
    KeyStore key(file);
    if (forWriting ? !key.Create() : !key.Readable())
        return std::nullopt;
    return key;
}

Result<> FlushOrFail(KeyStore& key) {
    if (!key.Flush())
        return Failure(SaveFailedText(key.Location()));
    return {};
}

} // namespace merlow::settings
