#include "update/UInstallerLaunch.h"

#include <QFile>
#include <QProcess>

namespace merlow {
namespace {

InstallerStarter& Starter() {
    static InstallerStarter starter;
    return starter;
}

} // namespace

InstallerStarter SetInstallerStarter(InstallerStarter starter) {
    InstallerStarter previous = std::move(Starter());
    Starter() = std::move(starter);
    return previous;
}

bool StartDetachedProgram(const QString& program, const QString& workingFolder) {
    return QProcess::startDetached(program, {}, workingFolder);
}

bool StartInstaller(const QString& program, const QString& workingFolder) {
    if (!QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    return Starter() ? Starter()(program, workingFolder) : StartDetachedProgram(program, workingFolder);
}

} // namespace merlow
