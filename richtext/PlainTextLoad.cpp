/*
 * Decodes bytes into text with LF line ends and loads it into a document, up to a given length.
 */
#include "richtext/PlainTextLoad.h"

#include "base/Win1252.h"

#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace merlow::richtext {

QString DecodePlainText(QByteArrayView bytes) {
    QString text = DecodeUtf8OrWin1252(bytes);
    // Pairs go first, or each CR LF would become two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void LoadPlainText(QByteArrayView bytes, QTextDocument& doc) { LoadPlainText(bytes, doc, INT_MAX); }

bool LoadPlainText(QByteArrayView bytes, QTextDocument& doc, int maxLength) {
    QString text = DecodePlainText(bytes);
    const bool whole = text.size() <= maxLength;
    if (!whole)
        text.truncate(std::max(maxLength, 0));
    const bool undo = doc.isUndoRedoEnabled();
    // Switching undo off keeps the load from becoming an undo step; the document's own setting
    // returns afterwards.
    doc.setUndoRedoEnabled(false);
    doc.setPlainText(text);
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
    return whole;
}

} // namespace merlow::richtext
