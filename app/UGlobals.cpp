/*
 * Builds the program's folder path and names the summary's temporary file by time: 14:05:09.042 in
 * /tmp gives /tmp/DATA_140509042.RTF.
 */
#include "app/UGlobals.h"

#include <QCoreApplication>

namespace merlow {

QString TempFolder;
QString SummaryTempFile;

QString SummaryTempFileName(const QString& folder, const QTime& at) {
    return folder + QStringLiteral("/DATA_") + at.toString(QStringLiteral("hhmmsszzz")) +
           QStringLiteral(".RTF");
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

} // namespace merlow
