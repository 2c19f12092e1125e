/*
 * Gives the running application its name, version and default window icon, and installs the
 * message boxes that the windows show.
 */
#include "app/UAppSetup.h"

#include "app/About.h"
#include "base/UGlobals.h"
#include "base/UMessageBoxUi.h"

#include <QApplication>
#include <QIcon>

namespace merlow {

void SetUpApplication() {
    QApplication::setApplicationName(QStringLiteral("merlow"));
    QApplication::setApplicationVersion(ProgramVersion);
    QApplication::setWindowIcon(QIcon(ProgramPixmap(64)));
    InstallMessageBoxes();
}

} // namespace merlow
