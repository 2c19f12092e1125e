#pragma once
// The program's version and where its files are.

#include "base/Result.h"

#include <QString>
#include <QTime>

namespace merlow {

// The project's version, as the build gives it to the package too.
extern const QString ProgramVersion;

// Where the help files, the default calibrations and the publisher key are
// read from, with its trailing separator: the executable's own folder when
// it holds them (the build tree), else the installed data folder
// (../share/merlow/ from the executable). Resolved once; read only.
QString DataFolder();
// The folder DataFolder() takes for an executable in `exeFolder`.
QString ResolveDataFolder(const QString& exeFolder);

// The user's own files (~/.local/share/Dalmo/MerLow/, with its trailing
// separator): where the summary editor's file dialogs start, in place of the
// read-only data folder. Not created here.
QString UserDataFolder();
// Its "Caldata": where the calibration editor proposes to save.
QString UserCalibrationFolder();

// Without HOME set (a start from a service, cron or "env -i"), Qt takes "/"
// for the home folder and every per-user folder would be looked for under
// it: HOME is then set from the password database. Call before anything
// asks for a per-user folder.
void TakeHomeFromPasswordDatabase();

// The per-user cache folder + "Temp": the data folder may be read-only.
QString TempFolderLocation();
// Creates `path` and its parents; fails, saying why, unless it exists as a
// folder afterwards.
[[nodiscard]] Result<> CreateFolder(const QString& path);

// DATA_hhmmsszzz.RTF in `folder` for the time `at`.
QString SummaryTempFileName(const QString& folder, const QTime& at);

} // namespace merlow
