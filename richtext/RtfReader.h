#pragma once
// RTF into a QTextDocument, our own reader (Qt has none). It keeps what the
// summary editor can show: fonts, sizes, colours, bold, italic, underline,
// strike-out, alignment, indents, spacing, tab stops and bulleted or
// numbered paragraphs. Lengths land in pixels (internal/RtfUnits.h), font sizes in
// points. Any input is safe: it reads what it can and stops at the end of
// the bytes or of the document's outermost group, in time and memory that
// grow with the input only.

#include <QByteArrayView>

#include <climits>
#include <functional>

class QTextDocument;

namespace merlow::richtext {

// Whether the bytes are an RTF document (the editor loads anything else as plain text).
bool IsRtf(QByteArrayView bytes);
// Replaces the document's content; leaves it unmodified and without undo steps.
void ReadRtf(QByteArrayView rtf, QTextDocument& doc);

struct RtfReadOptions {
    // Characters the document may hold (paragraph breaks count one each);
    // reading stops once the text goes past them.
    int MaxLength = INT_MAX;
    // Called every few tenths of a second while reading, so that a window
    // can paint; it must leave the document alone.
    std::function<void()> Pulse;
};
// As above; false when the text went on past MaxLength: the document then
// holds its first MaxLength characters.
bool ReadRtf(QByteArrayView rtf, QTextDocument& doc, const RtfReadOptions& options);

} // namespace merlow::richtext
