#include "app/UGlobals.h"

#include <QCoreApplication>

namespace merlow {

QString ProgramFolder() { return QCoreApplication::applicationDirPath() + QLatin1Char('/'); }

} // namespace merlow
