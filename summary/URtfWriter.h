#pragma once
// A QTextDocument as RTF, our own writer (Qt has none): what the summary
// editor can hold, in a form both our reader and other word processors read.
// Text outside Windows-1252 goes out as \u with a '?' for older readers;
// lengths are taken as pixels at 96 per inch (URtfUnits.h).

#include <QByteArray>

class QTextDocument;

namespace merlow {

QByteArray WriteRtf(const QTextDocument& doc);

} // namespace merlow
