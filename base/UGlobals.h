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

// Set once the main window has been shown: the program folder + "Temp", and
// the summary's temporary RTF file in it.
extern QString TempFolder;
extern QString SummaryTempFile;

// DATA_hhmmsszzz.RTF in `folder` for the time `at`.
QString SummaryTempFileName(const QString& folder, const QTime& at);

} // namespace merlow
