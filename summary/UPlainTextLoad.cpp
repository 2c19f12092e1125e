/*
 * Decodes bytes as UTF-8, or as Windows-1252 when they are not valid UTF-8, and fills a document
 * with the text, leaving it unmodified and its undo setting as before.
 */
#include "summary/UPlainTextLoad.h"

#include "base/UWin1252.h"

#include <QStringDecoder>
#include <QTextDocument>

namespace merlow {

QString DecodePlainText(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = DecodeWin1252(QByteArray::fromRawData(bytes.data(), bytes.size()));
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    // Pairs go first: replacing lone CRs before them would turn each CR LF into two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

void LoadPlainText(QByteArrayView bytes, QTextDocument& doc) {
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.setPlainText(DecodePlainText(bytes));
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
}

} // namespace merlow
