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
#include <limits>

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
    // A document whose HeightAtLeast (DocumentHeight.h), as read, would pass
    // this height is not built: the answer comes from reading alone, in a
    // fraction of the time building takes.
    qreal MaxHeight = std::numeric_limits<qreal>::infinity();
    // A document with this many paragraph breaks or more is built of its
    // first MaxParagraphs paragraphs only: Qt takes in and lays out some
    // hundred thousand paragraphs a second at best.
    int MaxParagraphs = INT_MAX;
    // Called every few tenths of a second while reading, so that a window
    // can paint; it must leave the document alone.
    std::function<void()> Pulse;
};

enum class RtfRead {
    Whole,
    Cut,     // the text went on past MaxLength: the document holds its first MaxLength characters
    TooTall,           // past MaxHeight: the document is left empty
    CutAtParagraphs,   // past MaxParagraphs: the document holds its first MaxParagraphs paragraphs
};
RtfRead ReadRtf(QByteArrayView rtf, QTextDocument& doc, const RtfReadOptions& options);

} // namespace merlow::richtext
