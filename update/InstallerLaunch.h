#pragma once
// Starts a verified installer as a program of its own, without a shell and
// without waiting for it, in a given working folder. A Debian package is not
// a program: it is opened through the desktop, by the system's package
// installer.

#include "update/UpdateServices.h"

namespace merlow::update {

// The real start and the real opening.
bool StartDetachedProgram(const QString& program, const QString& workingFolder);
bool OpenThroughDesktop(const QString& path);
// True for an installer that is opened, not executed: a name ending in ".deb".
bool IsPackageFile(const QString& path);
// A package is opened through the services' opener; anything else is made
// executable by its owner only, then started through their starter.
bool StartInstaller(const QString& program, const QString& workingFolder, const UpdateServices& services);

} // namespace merlow::update
