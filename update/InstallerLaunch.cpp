/*
 * Chooses by file name how an installer is launched and leaves the launch to the functions in
 * `services`; StartInstaller itself calls neither of the two real launchers here.
 */
#include "update/InstallerLaunch.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

namespace merlow::update {

bool StartDetachedProgram(const QString& program, const QString& workingFolder) {
    return QProcess::startDetached(program, {}, workingFolder);
}

bool OpenThroughDesktop(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

bool IsPackageFile(const QString& path) { return path.endsWith(QStringLiteral(".deb"), Qt::CaseInsensitive); }

bool StartInstaller(const QString& program, const QString& workingFolder, const UpdateServices& services) {
    if (IsPackageFile(program))
        return services.openPackage(program);
    // Must come before the start. It replaces the whole permission set, so group and others lose
    // their access.
    if (!QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    return services.startProgram(program, workingFolder);
}

} // namespace merlow::update
