#pragma once
// JSON text that every layer writes alike: the published readings and the
// command-line tool's output.

#include <QByteArray>
#include <QString>

namespace merlow {

// `text` as a JSON string, quotes included: quote, backslash and the common
// control characters by their short escapes, other control characters as
// \u00XX, everything else as UTF-8.
QByteArray JsonString(const QString& text);

} // namespace merlow
