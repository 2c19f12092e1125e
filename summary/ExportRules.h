#pragma once
// What the export window works out without a window: the file-name rule, the
// command preview and the launch it hands to the editor.

#include <QString>

namespace merlow::summary {

// The longest file name the export accepts, extension included.
constexpr int kExportNameLength = 40;

struct ExportFileName {
    QString Name;
    int Caret = 0; // where the caret stands afterwards: before the dot, else at the end
};

// The name ends in ".rtf" in place of whatever followed its first dot, within
// the length limit. Applying it to its own result changes nothing.
ExportFileName ExportFileNameRule(const QString& typed);

// The path with the platform separator appended unless it ends in one.
QString WithTrailingSeparator(const QString& path);

// The preview: Before, the file's path and After, each separated by a space;
// the path is shown without quotes.
QString ExportCommandText(const QString& before, const QString& folder, const QString& file,
                          const QString& after);

struct ExportLaunch {
    QString LaunchTarget;
    QString LaunchParameters;
    QString ExportPath;
};

// Without a program the file itself is opened with After as its parameters;
// with one, the program gets the quoted path and then After. The parameters
// are a command line, as QProcess::splitCommand reads one.
ExportLaunch ComposeExportLaunch(const QString& before, const QString& folder, const QString& file,
                                 const QString& after);

} // namespace merlow::summary
