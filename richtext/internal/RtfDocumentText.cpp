// The document builder's text: runs and paragraph breaks going into the
// document, held to its length, or only measured when reading without
// building.
#include "richtext/internal/RtfDocumentBuilder.h"

#include "richtext/DocumentHeight.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace merlow::richtext {
namespace {

// Characters that QTextDocument takes as structure (paragraph breaks,
// frames, objects) or that carry nothing; \'hh and \u can name them all.
bool IsStructureOrControl(QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == QChar::ParagraphSeparator || u == QChar::ObjectReplacementCharacter ||
           u == 0xFDD0 || u == 0xFDD1 || u == 0x7F;
}

} // namespace

void RtfHeightTally::Add(qreal line) {
    if (RecentCount < 2) {
        Recent[RecentCount++] = line;
        return;
    }
    SettledSum += Recent[0];
    Recent[0] = Recent[1];
    Recent[1] = line;
}

qreal RtfHeightTally::Total() const {
    qreal total = SettledSum;
    for (int i = 0; i < RecentCount; ++i)
        total += Recent[i];
    return total;
}

void RtfDocumentBuilder::FlushRun() {
    TrimRun();
    InsertRun();
}

// Takes out what the document cannot hold.
void RtfDocumentBuilder::TrimRun() {
    Run.removeIf(IsStructureOrControl);
    if (Run.isEmpty())
        return;
    // The cursor always stands at the end of the text.
    const int room = Capacity - Position();
    if (Run.size() > room) {
        Run.truncate(std::max(room, 0));
        Overflowed = true;
    }
}

void RtfDocumentBuilder::InsertRun() {
    if (Run.isEmpty())
        return;
    if (Measuring)
        MeasureText(CharFormat(RunChar), static_cast<int>(Run.size()));
    else
        Cursor.insertText(Run, CharFormat(RunChar));
    Run.clear();
}

void RtfDocumentBuilder::EndParagraph() {
    FlushBytes();
    // The paragraph's last run waits for its list step: a number written
    // out goes in with it.
    TrimRun();
    if (Overflowed || Position() + Run.size() >= Capacity) {
        InsertRun();
        Overflowed = true;
        return;
    }
    FormatBlock(State().Para);
    InsertRun();
    if (Measuring)
        MeasureBlockEnd(CharFormat(State().Char));
    else
        Cursor.insertBlock(NextBlockFormat, CharFormat(State().Char));
    BlockStart = Position();
    ++Paragraph;
}

// What the document's first character would be set in, paragraph by
// paragraph: the first text a paragraph takes, else the format its mark got
// when the paragraph began (HeightAtLeast's rule).
void RtfDocumentBuilder::MeasureText(const QTextCharFormat& format, int length) {
    if (!BlockTextLine)
        BlockTextLine = LineHeightOf(format);
    Counted += length;
}

void RtfDocumentBuilder::MeasureBlockEnd(const QTextCharFormat& nextBlockFormat) {
    Height.Add(BlockTextLine ? *BlockTextLine : BlockMarkLine);
    BlockTextLine.reset();
    BlockMarkLine = LineHeightOf(nextBlockFormat);
    ++Counted;
    if (Height.Settled() > HeightLimit)
        Taller = true;
}

qreal RtfDocumentBuilder::LineHeightOf(const QTextCharFormat& format) {
    // A document uses few formats, mostly the same one many times over.
    for (auto& known : LineHeights) {
        if (known.first == format)
            return known.second;
    }
    LineHeights.emplace_back(format, LineHeight(format, Doc.defaultFont()));
    return LineHeights.back().second;
}

// Only the final paragraph break can stand past the limit here: a character
// or two, cheap to take off.
void RtfDocumentBuilder::TrimToMaxLength() {
    const int maxLength = Capacity == INT_MAX ? INT_MAX : Capacity - 1;
    if (Doc.characterCount() - 1 <= maxLength)
        return;
    Overflowed = true;
    Cursor.setPosition(maxLength);
    Cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    Cursor.removeSelectedText();
}

} // namespace merlow::richtext
