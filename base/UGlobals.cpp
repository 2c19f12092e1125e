/*
 * Holds program-wide folder values: two temporary paths that start empty until other code sets
 * them, and a program folder taken from the executable's location unless an override is in force.
 */
#include "base/UGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace merlow {

QString TempFolder;
QString SummaryTempFile;

QString SummaryTempFileName(const QString& folder, const QTime& at) {
    return folder + QStringLiteral("/DATA_") + at.toString(QStringLiteral("hhmmsszzz")) +
           QStringLiteral(".RTF");
}

QString TempFolderLocation() {
    // Qt builds the cache location from the application's name, so a name set later changes the
    // result.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/Temp");
}

QString CreateFolder(const QString& path) {
    std::error_code error;
    const std::filesystem::path folder(QDir::toNativeSeparators(path).toStdString());
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    // An empty text means success, so callers test for emptiness rather than for a folder.
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

namespace {
QString programFolderOverride;
}

QString ProgramFolder() {
    if (!programFolderOverride.isEmpty()) return programFolderOverride;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

void SetProgramFolder(const QString& folder) {
    // Keeps the override empty or ending in a slash, so a file name can be appended directly:
    // /tmp/x is stored as /tmp/x/.
    programFolderOverride = folder.isEmpty() || folder.endsWith(QLatin1Char('/'))
                                ? folder
                                : folder + QLatin1Char('/');
}

} // namespace merlow
