/*
 * Turns the bytes of an INI text into a hash of one section's values, in a single pass that
 * carries two flags: inside the wanted section, and section already met.
 */
#include "update/InfoFile.h"

#include "base/Win1252.h"

#include <QStringList>

namespace merlow::update {

QHash<QString, QString> ReadIniSection(const QByteArray& text, const QString& section) {
    QHash<QString, QString> values;
    const QString content = DecodeUtf8OrWin1252(text);
    bool inside = false;
    bool seen = false;
    for (const QString& raw : content.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            // In "[Up] x" the bracket is at 3, so mid(1, 2) gives "Up"; an unclosed "[Up" passes
            // -1 and takes the rest of the line.
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            // Only the first section of that name counts.
            inside = !seen && name.compare(section, Qt::CaseInsensitive) == 0;
            seen = seen || inside;
            continue;
        }
        if (!inside || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!values.contains(key))
            values.insert(key, line.mid(eq + 1).trimmed());
    }
    return values;
}

} // namespace merlow::update
