#pragma once
// One section of an INI text, read the way the platform's INI files are:
// section and key names without regard to case, the first of duplicates
// wins, each value the whole text after the first "=" without the blanks
// around it. No quoting, escapes or comments inside values. The text is
// UTF-8, or Windows-1252 where it is not valid UTF-8.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace merlow::update {

// Keys in lower case.
QHash<QString, QString> ReadIniSection(const QByteArray& text, const QString& section);

} // namespace merlow::update
