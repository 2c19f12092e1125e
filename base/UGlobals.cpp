#include "base/UGlobals.h"

#include <QCoreApplication>

namespace merlow {

QString TempFolder;
QString SummaryTempFile;

QString SummaryTempFileName(const QString& folder, const QTime& at) {
    return folder + QStringLiteral("/DATA_") + at.toString(QStringLiteral("hhmmsszzz")) +
           QStringLiteral(".RTF");
}

namespace {
QString programFolderOverride;
}

QString ProgramFolder() {
    if (!programFolderOverride.isEmpty()) return programFolderOverride;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

void SetProgramFolder(const QString& folder) {
    programFolderOverride = folder.isEmpty() || folder.endsWith(QLatin1Char('/'))
                                ? folder
                                : folder + QLatin1Char('/');
}

} // namespace merlow
