#pragma once
// Everything the program remembers between runs for the current user: a
// value its owner loads and saves with the operations below, each over its
// own short-lived connection to the store. Windows are handed the part they
// edit and hand it back. The operations show nothing: a failure comes back
// as the text the owner shows.

#include "settings/UPrintSettings.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace merlow {

// Where the summary editor's export writes and what it starts afterwards:
// the export window's part, which its Save keeps as the default.
struct SummaryExportSettings {
    QString Folder;
    QString File;
    QString Before;
    QString After;

    bool operator==(const SummaryExportSettings&) const = default;
};

struct IniData_type {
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
    SummaryExportSettings SummaryExport;
    PrintSettings_type Print; // one print profile at a time

    bool operator==(const IniData_type&) const = default;
};

inline const QString kIniKeyFailedText = QStringLiteral(
    "Failed to create HKEY_CURRENT_USER Registry Key. INI settings will not be saved.");

inline QString IniSaveFailedText(const QString& store) {
    return QStringLiteral("Failed to save the settings in ") + store +
           QStringLiteral(". The changes will be lost when the program ends.");
}

// Each returns the text to show when the store could not be created or a
// save did not reach it, and an empty text otherwise.
[[nodiscard]] QString CreateIniKey();
// Window places; with the size of the primary screen (none for a program
// without one), places beyond it are pulled back and stored at once.
[[nodiscard]] QString ReadCoordinates(IniData_type& data, std::optional<QSize> screen);
void ReadIniData(IniData_type& data);
[[nodiscard]] QString WriteIniData(const IniData_type& data);
[[nodiscard]] QString WriteCoordinates(const IniData_type& data);
// Profiles 'N', 'R' and 'S'; any other letter does nothing.
void ReadPrintSettings(char profile, PrintSettings_type& print);
[[nodiscard]] QString WritePrintSettings(char profile, const PrintSettings_type& print);

} // namespace merlow
