/*
 * Launches an installer by file name: packages go to the opener, other files to the starter. Each
 * is a process-wide slot, and while it is empty the real launcher is used.
 */
#include "update/UInstallerLaunch.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace merlow {
namespace {

InstallerStarter& Starter() {
    static InstallerStarter starter;
    return starter;
}

PackageOpener& Opener() {
    static PackageOpener opener;
    return opener;
}

} // namespace

InstallerStarter SetInstallerStarter(InstallerStarter starter) {
    // The old starter is moved out to the caller, who can install it again later.
    return std::exchange(Starter(), std::move(starter));
}

PackageOpener SetPackageOpener(PackageOpener opener) { return std::exchange(Opener(), std::move(opener)); }

bool StartDetachedProgram(const QString& program, const QString& workingFolder) {
    return QProcess::startDetached(program, {}, workingFolder);
}

bool IsPackageFile(const QString& path) { return path.endsWith(QStringLiteral(".deb"), Qt::CaseInsensitive); }

bool StartInstaller(const QString& program, const QString& workingFolder) {
    if (IsPackageFile(program))
        return Opener() ? Opener()(program) : QDesktopServices::openUrl(QUrl::fromLocalFile(program));
    // Without the execute bit the start would fail, so a refused change ends here with false and
    // the starter is not called.
    if (!QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    return Starter() ? Starter()(program, workingFolder) : StartDetachedProgram(program, workingFolder);
}

} // namespace merlow
