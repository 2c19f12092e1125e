/*
 * Works out where the program's files live: read-only data beside the executable or in the
 * installed folder, and the user's own files under the per-user locations Qt reports. Those
 * locations depend on HOME, so TakeHomeFromPasswordDatabase has to run before they are asked for.
 * Only CreateFolder makes anything on disk; the others just compute or probe paths.
 */
#include "base/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>
#include <pwd.h>
#include <unistd.h>

namespace merlow {

const QString ProgramVersion = QStringLiteral(MERLOW_VERSION);

QString SummaryTempFileName(const QString& folder, const QTime& at) {
    // The time goes down to milliseconds: 09:05:07.042 gives DATA_090507042.RTF.
    return folder + QStringLiteral("/DATA_") + at.toString(QStringLiteral("hhmmsszzz")) +
           QStringLiteral(".RTF");
}

void TakeHomeFromPasswordDatabase() {
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return;
    // A user without a database entry or with an empty home field leaves HOME unset.
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir)
        qputenv("HOME", user->pw_dir);
}

QString TempFolderLocation() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/Temp");
}

Result<> CreateFolder(const QString& path) {
    std::error_code error;
    const std::filesystem::path folder(QDir::toNativeSeparators(path).toStdString());
    std::filesystem::create_directories(folder, error);
    // Judges by the outcome as well, so a path that ends at something other than a folder is
    // reported as a failure.
    if (!error && !std::filesystem::is_directory(folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        return Failure(QString::fromLocal8Bit(error.message()));
    return {};
}

namespace {

bool HoldsData(const QString& folder) {
    return QFileInfo::exists(folder + QStringLiteral("Caldata")) ||
           QFileInfo::exists(folder + QStringLiteral("Merlow.chm"));
}

} // namespace

QString ResolveDataFolder(const QString& exeFolder) {
    const QString beside = QDir::cleanPath(exeFolder) + QLatin1Char('/');
    if (HoldsData(beside))
        return beside;
    // For an executable in /usr/bin and a relative part of ../share/merlow, cleanPath folds the
    // ".." away and gives /usr/share/merlow/.
    const QString installed =
        QDir::cleanPath(beside + QStringLiteral(MERLOW_BINDIR_TO_DATADIR)) + QLatin1Char('/');
    return QFileInfo(installed).isDir() ? installed : beside;
}

QString DataFolder() {
    // The first call fixes the answer for good, so the application object must exist by then:
    // applicationDirPath depends on it.
    static const QString resolved = ResolveDataFolder(QCoreApplication::applicationDirPath());
    return resolved;
}

QString UserDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Dalmo/MerLow/");
}

QString UserCalibrationFolder() { return UserDataFolder() + QStringLiteral("Caldata"); }

} // namespace merlow
