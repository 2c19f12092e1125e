/*
 * Turns the bytes of an INI text into a hash of one section's values. The text is decoded first,
 * then walked line by line with two flags, one for being inside the wanted section and one for
 * having met it.
 */
#include "update/UInfoFile.h"

#include "base/UWin1252.h"

#include <QStringDecoder>
#include <QStringList>

namespace merlow {

QHash<QString, QString> ReadIniSection(const QByteArray& text, const QString& section) {
    QHash<QString, QString> values;
    // UTF-8, else Windows-1252: a file written by a Windows editor reads as
    // its author saw it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString content = utf8.decode(text);
    if (utf8.hasError())
        content = DecodeWin1252(text);
    // A byte order mark left in place would keep a header on the first line from starting with
    // "[", and its section would be missed.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    bool inside = false;
    bool seen = false;
    for (const QString& raw : content.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            // Only the first section of that name counts.
            inside = !seen && name.compare(section, Qt::CaseInsensitive) == 0;
            // Once set, `seen` keeps a second section of the same name closed.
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

} // namespace merlow
