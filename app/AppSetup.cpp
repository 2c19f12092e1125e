#include "app/AppSetup.h"

#include "app/About.h"
#include "base/ProgramFolders.h"

#include <QApplication>
#include <QIcon>

namespace merlow::app {

void SetUpApplication() {
    QApplication::setApplicationName(QStringLiteral("merlow"));
    QApplication::setApplicationVersion(ProgramVersion);
    QApplication::setWindowIcon(QIcon(ProgramPixmap(64)));
}

} // namespace merlow::app
