#pragma once
// Starts a verified installer as a program of its own, without a shell and
// without waiting for it, in a given working folder. A Debian package is not
// a program: it is opened through the desktop, by the system's package
// installer. Tests install recorders in their place.

#include <QString>

#include <functional>

namespace merlow {

using InstallerStarter = std::function<bool(const QString& program, const QString& workingFolder)>;
using PackageOpener = std::function<bool(const QString& path)>;

// An empty starter restores the real one. Returns the one installed before.
InstallerStarter SetInstallerStarter(InstallerStarter starter);
// An empty opener restores the desktop's. Returns the one installed before.
PackageOpener SetPackageOpener(PackageOpener opener);
// The real start, whatever is installed.
bool StartDetachedProgram(const QString& program, const QString& workingFolder);
// True for an installer that is opened, not executed: a name ending in ".deb".
bool IsPackageFile(const QString& path);
// A package is opened through the desktop; anything else is made executable
// by its owner only, then started.
bool StartInstaller(const QString& program, const QString& workingFolder);

} // namespace merlow
