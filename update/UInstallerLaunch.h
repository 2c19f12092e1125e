#pragma once
// Starts a verified installer as a program of its own, without a shell and
// without waiting for it, in a given working folder. Tests install a
// recorder in its place.

#include <QString>

#include <functional>

namespace merlow {

using InstallerStarter = std::function<bool(const QString& program, const QString& workingFolder)>;

// An empty starter restores the real one. Returns the one installed before.
InstallerStarter SetInstallerStarter(InstallerStarter starter);
// The real start, whatever is installed.
bool StartDetachedProgram(const QString& program, const QString& workingFolder);
// Makes the file executable by its owner only, then starts it.
bool StartInstaller(const QString& program, const QString& workingFolder);

} // namespace merlow
