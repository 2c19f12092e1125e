/*
 * Tries ever shorter forms of a path and returns the first that fits, measuring with the caller's
 * width function. For /a/b/c.txt the order is the full path, /.../b/c.txt, /.../c.txt, .../c.txt
 * and c.txt.
 */
#include "base/ShortenPath.h"

#include <QStringList>

namespace merlow {

QString ShortenPath(const QString& path, int maxWidth, const TextWidth& width) {
    if (width(path) <= maxWidth)
        return path;
    // The root "/" stands where a drive would.
    const bool rooted = path.startsWith(QLatin1Char('/'));
    QStringList folders = path.mid(rooted ? 1 : 0).split(QLatin1Char('/'));
    const QString file = folders.takeLast();
    const QString root = rooted ? QStringLiteral("/") : QString();
    const QString dots = QStringLiteral(".../");

    for (qsizetype skipped = 1; skipped <= folders.size(); ++skipped) {
        // On the last round nothing is kept, which leaves the root, the dots and the file name.
        const QStringList kept = folders.mid(skipped);
        const QString candidate =
            root + dots + (kept.isEmpty() ? QString() : kept.join(QLatin1Char('/')) + QLatin1Char('/')) + file;
        if (width(candidate) <= maxWidth)
            return candidate;
    }
    if (!root.isEmpty() && width(dots + file) <= maxWidth)
        return dots + file;
    // Returned unmeasured, so the result can still be wider than maxWidth.
    return file;
}

} // namespace merlow
