#pragma once
// The per-user settings key: sections of named text values in QSettings'
// native store ("Dalmo"/"MerLow"). Names of sections and values match
// without regard to case, as registry names do; QSettings on Linux would
// treat "comport" and "Comport" as two values.

#include "base/Result.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace merlow::settings {

// The name in `names` that equals `wanted` without regard to case (the exact
// spelling first); empty when there is none. Settings files on this platform
// are case-sensitive, the stored names are not.
QString FindIgnoringCase(const QStringList& names, const QString& wanted);

// Where the current user's store is kept unless a program is told otherwise:
// QSettings' native place for "Dalmo"/"MerLow" (~/.config/Dalmo/MerLow.conf).
QString UserStoreFile();

class KeyStore {
public:
    explicit KeyStore(const QString& file);

    // The store's file (on Windows, the registry key's name).
    QString Location() const;
    bool Exists() const;
    // Creates the store if missing; false when it cannot be created.
    bool Create();
    bool Readable() const;

    std::optional<QString> Value(const QString& section, const QString& name);
    // Replaces a value of the same name in any letter case.
    void SetValue(const QString& section, const QString& name, const QString& text);
    // False when the values could not be written.
    bool Flush();

private:
    std::unique_ptr<QSettings> OpenSettings() const;
    QString ExistingGroup(const QString& section);

    QString file_;
    std::unique_ptr<QSettings> settings_;
};

// One connection to the store in `file` for one load or save. A load needs no store on disk (every
// value then reads as its default); a save creates it. None when the store
// cannot be opened: the operation then does nothing.
std::optional<KeyStore> OpenKeyStore(const QString& file, bool forWriting);

inline QString SaveFailedText(const QString& store) {
    return QStringLiteral("Failed to save the settings in ") + store +
           QStringLiteral(". The changes will be lost when the program ends.");
}
// Writes what was set; fails with the text to show when it did not reach
// the store: the user would otherwise find the old values at the next start.
Result<> FlushOrFail(KeyStore& key);

} // namespace merlow::settings
