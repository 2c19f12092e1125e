#pragma once
// A QTextDocument as RTF, our own writer (Qt has none): what the summary
// editor can hold, in a form both our reader and other word processors read.
// Text outside Windows-1252 goes out as \u with a '?' for older readers;
// lengths are taken as pixels at 96 per inch (internal/RtfUnits.h).

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace merlow::richtext {

QByteArray WriteRtf(const QTextDocument& doc);

// A font family as documents name it: Qt tells apart families that several
// foundries make by a suffix ("Nimbus Sans [urw]"), other programs know the
// face name only.
QString FaceName(const QString& family);

} // namespace merlow::richtext
