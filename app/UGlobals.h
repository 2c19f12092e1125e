#pragma once
// Program-wide values.

#include <QString>

namespace merlow {

inline const QString ProgramVersion = QStringLiteral("1.1.1.0");

// The folder of the running executable, with its trailing separator.
QString ProgramFolder();

} // namespace merlow
