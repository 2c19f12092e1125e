#include "update/UpdateServices.h"
#include "update/UpdateKey.h"

#include "base/ProgramFolders.h"
#include "update/FtpPassword.h"
#include "update/InstallerLaunch.h"

#include <QCoreApplication>

namespace merlow::update {

UpdateServices SystemUpdateServices() {
    UpdateServices services;
    services.keyFile = SystemUpdateKeyFile();
    services.readFtpPassword = ReadFtpPasswordFromStore;
    // Asked when needed: the data folder is named once the program runs.
    services.publisherKeyPath = [] { return DataFolder() + QStringLiteral("publisher.pem"); };
    services.startProgram = StartDetachedProgram;
    services.openPackage = OpenThroughDesktop;
    services.endProgram = [] { QCoreApplication::exit(0); };
    return services;
}

} // namespace merlow::update
