#pragma once
// Everything the program remembers between runs for the current user: one
// global record, loaded and saved by the operations below, each over its own
// short-lived connection to the store.

#include "settings/UPrintSettings.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace merlow {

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
    QString SummaryExportFolder;
    QString SummaryExportFile;
    QString SummaryExportBefore;
    QString SummaryExportAfter;
    PrintSettings_type Print; // one print profile at a time

    bool operator==(const IniData_type&) const = default;
};

extern IniData_type IniData;

inline const QString kIniKeyFailedText = QStringLiteral(
    "Failed to create HKEY_CURRENT_USER Registry Key. INI settings will not be saved.");

inline QString IniSaveFailedText(const QString& store) {
    return QStringLiteral("Failed to save the settings in ") + store +
           QStringLiteral(". The changes will be lost when the program ends.");
}

// The size of the primary screen, for the clamp of window places; none for
// a program without a screen. Windows install it; nothing else needs to.
using ScreenSizeProvider = std::function<std::optional<QSize>()>;
void SetScreenSizeProvider(ScreenSizeProvider provider);

void CreateIniKey();
void ReadCoordinates();
void ReadIniData();
void WriteIniData();
void WriteCoordinates();
// Profiles 'N', 'R' and 'S'; any other letter does nothing.
void ReadPrintSettings(char profile);
void WritePrintSettings(char profile);

} // namespace merlow
