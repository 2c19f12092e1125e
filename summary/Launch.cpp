#include "summary/Launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>


namespace merlow::summary {

void OpenWithDesktop(const QUrl& url) { QDesktopServices::openUrl(url); }

void OpenDocument(const QString& path, const DocumentOpener& opener) { opener(QUrl::fromLocalFile(path)); }

void Launch(const QString& target, const QString& parameters, const DocumentOpener& opener) {
    const QFileInfo info(target);
    // A bare name is a program, even where a file of that name lies in the
    // current folder.
    if (info.isAbsolute() && info.isFile() && !info.isExecutable()) {
        OpenDocument(target, opener);
        return;
    }
    // startDetached runs the program itself, never a shell, and returns at once.
    QProcess::startDetached(target, QProcess::splitCommand(parameters));
}

} // namespace merlow::summary
