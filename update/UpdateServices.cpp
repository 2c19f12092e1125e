#include "update/UpdateServices.h"

#include "base/UGlobals.h"
#include "update/UFtpPassword.h"
#include "update/UInstallerLaunch.h"

#include <QCoreApplication>

namespace merlow {

UpdateServices SystemUpdateServices() {
    UpdateServices services;
    services.readFtpPassword = ReadFtpPasswordFromStore;
    // Asked when needed: the data folder is named once the program runs.
    services.publisherKeyPath = [] { return DataFolder() + QStringLiteral("publisher.pem"); };
    services.startProgram = StartDetachedProgram;
    services.openPackage = OpenThroughDesktop;
    services.endProgram = [] { QCoreApplication::exit(0); };
    return services;
}

} // namespace merlow
