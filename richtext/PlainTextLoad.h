#pragma once
// Files that are not RTF open as plain text: UTF-8 when the bytes are valid
// UTF-8, otherwise Windows-1252 (what such a file from the older program
// and its platform holds).

#include <QByteArrayView>
#include <QString>

class QTextDocument;

namespace merlow::richtext {

// Line ends CR LF, CR and LF all become '\n'; a UTF-8 byte-order mark is dropped.
QString DecodePlainText(QByteArrayView bytes);
// Replaces the document's content; leaves it unmodified and without undo
// steps. With maxLength, false when the text went on past it: the document
// then holds its first maxLength characters (line breaks count one each).
void LoadPlainText(QByteArrayView bytes, QTextDocument& doc);
bool LoadPlainText(QByteArrayView bytes, QTextDocument& doc, int maxLength);

} // namespace merlow::richtext
