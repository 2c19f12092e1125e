#include "summary/ExportRules.h"

#include <QDir>

namespace merlow::summary {

ExportFileName ExportFileNameRule(const QString& typed) {
    const QString head = typed.left(kExportNameLength);
    const qsizetype dot = head.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? head : head.left(dot);
    ExportFileName result;
    result.Name = (stem + QStringLiteral(".rtf")).left(kExportNameLength);
    // A name that gains its dot here has it where the stem ends; a name cut
    // to the limit may have none left.
    const qsizetype newDot = result.Name.indexOf(QLatin1Char('.'));
    result.Caret = int(newDot < 0 ? result.Name.size() : newDot);
    return result;
}

QString WithTrailingSeparator(const QString& path) {
    const QChar separator = QDir::separator();
    return path.endsWith(separator) ? path : path + separator;
}

QString ExportCommandText(const QString& before, const QString& folder, const QString& file,
                          const QString& after) {
    return before + QLatin1Char(' ') + WithTrailingSeparator(folder) + file + QLatin1Char(' ') + after;
}

ExportLaunch ComposeExportLaunch(const QString& before, const QString& folder, const QString& file,
                                 const QString& after) {
    ExportLaunch launch;
    launch.ExportPath = WithTrailingSeparator(folder) + file;
    if (before.isEmpty()) {
        launch.LaunchTarget = launch.ExportPath;
        launch.LaunchParameters = after;
        return launch;
    }
    launch.LaunchTarget = before;
    // The parameters are split as a command line, where three quotes stand
    // for one: a quote in a folder or file name stays inside its argument.
    QString quoted = launch.ExportPath;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    launch.LaunchParameters = QLatin1Char('"') + quoted + QLatin1Char('"');
    if (!after.isEmpty())
        launch.LaunchParameters += QLatin1Char(' ') + after;
    return launch;
}

} // namespace merlow::summary
