#pragma once
// Everything the program remembers between runs for the current user: a
// value its owner loads and saves with the operations below, each over its
// own short-lived connection to the store. Windows are handed the part they
// edit and hand it back. The operations show nothing: a failure comes back
// as the text the owner shows.

#include "base/Result.h"
#include "calibration/ReferenceMeter.h"
#include "printing/PrintSettings.h"
#include "publish/PublishSettings.h"
#include "readings/BenchSettings.h"
#include "settings/Binding.h"
#include "summary/ExportSettings.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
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
    printing::PrintSettings Print; // one print profile at a time
    readings::BenchSettings Bench;
    calibration::ReferenceSettings Reference;
    publish::PublishSettings Publish;

    bool operator==(const ProgramSettings&) const = default;
};

inline const QString kStoreFailedText = QStringLiteral(
    "Failed to create HKEY_CURRENT_USER Registry Key. INI settings will not be saved.");

// Each fails with the text to show when the store could not be created or a
// save did not reach it.
[[nodiscard]] Result<> CreateSettingsStore();
// Window places; with the size of the primary screen (none for a program
// without one), places beyond it are pulled back and stored at once.
[[nodiscard]] Result<> ReadWindowPlaces(ProgramSettings& settings, std::optional<QSize> screen);
void ReadSettings(ProgramSettings& settings);
// What a user who never changed anything has.
ProgramSettings DefaultSettings();
[[nodiscard]] Result<> WriteSettings(const ProgramSettings& settings);
[[nodiscard]] Result<> WriteWindowPlaces(const ProgramSettings& settings);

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
std::vector<SettingsSection> SettingsSections();

} // namespace merlow::config
