#pragma once
// Program-wide values.

#include <QString>
#include <QTime>

namespace merlow {

inline const QString ProgramVersion = QStringLiteral("1.1.1.0");

// The folder of the running executable, with its trailing separator: where
// the help files and the default calibrations are read from.
QString ProgramFolder();
// Points ProgramFolder() elsewhere, for programs that run outside the
// program folder (tests, benchmarks). An empty path restores the default.
void SetProgramFolder(const QString& folder);

// Set once the main window has been shown: the per-user "Temp" folder, and
// the summary's temporary RTF file in it.
extern QString TempFolder;
extern QString SummaryTempFile;

// The per-user cache folder + "Temp": the program folder may be read-only.
QString TempFolderLocation();
// Creates `path` and its parents; empty when it exists as a folder
// afterwards, else why not.
QString CreateFolder(const QString& path);

// DATA_hhmmsszzz.RTF in `folder` for the time `at`.
QString SummaryTempFileName(const QString& folder, const QTime& at);

} // namespace merlow
