#pragma once
// Everything the program remembers between runs for the current user: a
// value its owner loads from its store and saves into it, each time over a
// short-lived connection of its own. Windows are handed the part they edit
// and hand it back. Nothing here shows anything: a failure comes back as
// the text the owner shows.

#include "base/Result.h"
#include "calibration/ReferenceMeter.h"
#include "printing/PrintPage.h"
#include "publish/PublishSettings.h"
#include "radio/RadioSettings.h"
#include "readings/BenchSettings.h"
#include "settings/Binding.h"
#include "summary/ExportSettings.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace merlow::config {

struct ProgramSettings {
    QString comport;
    QString fwdcalfile;
    QString refcalfile;
    int32_t mainformleft = 0;
    int32_t mainformtop = 0;
    int32_t calformtop = 0;
    int32_t calformleft = 0;
    int32_t summformtop = 0;
    int32_t summformleft = 0;
    int32_t summformheight = 0;
    int32_t summformwidth = 0;
    bool PrintInColor = false;
    summary::ExportSettings SummaryExport;
    printing::ReportSettings SummaryPrint; // the summary's print profile
    readings::BenchSettings Bench;
    calibration::ReferenceSettings Reference;
    publish::PublishSettings Publish;
    radio::RadioSettings Radio;

    bool operator==(const ProgramSettings&) const = default;
};

inline const QString kStoreFailedText = QStringLiteral(
    "Failed to create HKEY_CURRENT_USER Registry Key. INI settings will not be saved.");

// What a save writes. The window places are written when a window closes,
// the choices when the user makes one, the summary's print profile when the
// user keeps it; a save never writes what it was not asked to.
enum class Stored : unsigned { Places = 1, Choices = 2, SummaryPrint = 4 };
constexpr Stored operator|(Stored a, Stored b) { return Stored(unsigned(a) | unsigned(b)); }
constexpr bool operator&(Stored a, Stored b) { return (unsigned(a) & unsigned(b)) != 0; }

// The store, kept in the file it is given. Loading and saving go through
// each section's declaration; a value missing or not readable loads as its
// default.
class SettingsStore {
public:
    explicit SettingsStore(QString file) : file_(std::move(file)) {}
    const QString& File() const { return file_; }

    // Makes sure the store exists; fails with kStoreFailedText.
    [[nodiscard]] Result<> Create() const;
    // Everything. With the size of the primary screen (none for a program
    // without one), window places beyond it are pulled back and stored at
    // once; the result is that store's.
    [[nodiscard]] Result<> Load(ProgramSettings& settings, std::optional<QSize> screen = std::nullopt) const;
    // Fails with the text to show when the save did not reach the store.
    [[nodiscard]] Result<> Save(const ProgramSettings& settings, Stored what) const;

private:
    QString file_;
};

// What a user who never changed anything has.
ProgramSettings DefaultSettings();

// Every stored section as the program loads it, for listings: each value's
// name, kind and text as stored.
struct SettingsSection {
    struct Value {
        QString name;
        settings::ValueKind kind;
        QString text;
    };
    QString name;
    std::vector<Value> values;
};
std::vector<SettingsSection> SettingsSections(const SettingsStore& store);

} // namespace merlow::config
