// The document builder's formats: paragraph formats and tab stops, lists
// kept short, and character formats with the fonts they fall back to.
#include "richtext/internal/RtfDocumentBuilder.h"

#include "richtext/internal/RtfUnits.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextList>

#include <algorithm>

namespace merlow::richtext {
namespace {

// A bullet needs room left of the first line; with less, the list's own indent gives it.
constexpr int kBulletRoomTwips = 360;
// Adding an item to a list costs Qt time in proportion to the list's
// length: lists are kept short enough for that not to show.
constexpr int kMaxBulletItems = 16;
constexpr int kMaxNumberedItems = 64;

} // namespace

QTextBlockFormat RtfDocumentBuilder::BlockFormat(const RtfParaState& p) {
    if (CachedBlockState && *CachedBlockState == p)
        return CachedBlockFormat;
    QTextBlockFormat f;
    f.setAlignment(p.Align);
    f.setLeftMargin(TwipsToPixels(p.Left));
    f.setRightMargin(TwipsToPixels(p.Right));
    f.setTextIndent(TwipsToPixels(p.First));
    if (p.Before > 0)
        f.setTopMargin(TwipsToPixels(p.Before));
    if (p.After > 0)
        f.setBottomMargin(TwipsToPixels(p.After));
    if (!p.Tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs = p.Tabs;
        std::stable_sort(tabs.begin(), tabs.end(),
                         [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
        f.setTabPositions(tabs);
    }
    CachedBlockState = p;
    CachedBlockFormat = f;
    return f;
}

// A new paragraph starts with the format its predecessor ended with; most
// keep it, and leaving it alone spares Qt's work for runs of paragraphs.
void RtfDocumentBuilder::FormatBlock(const RtfParaState& p) {
    const ListStep step = p.List == RtfListKind::None ? ListStep::None : NextListStep(p.List);
    if (!Measuring) {
        NextBlockFormat = step == ListStep::Number ? NumberedItemFormat(BlockFormat(p)) : BlockFormat(p);
        if (Cursor.blockFormat() != NextBlockFormat)
            Cursor.setBlockFormat(NextBlockFormat);
    }
    switch (step) {
    case ListStep::None:
        break;
    case ListStep::Join:
        if (!Measuring)
            LastList->add(Cursor.block());
        break;
    case ListStep::Number: {
        // The number goes in before the paragraph's text.
        const QString number = QString::number(LastListItems) + QStringLiteral(".\t");
        if (Measuring) {
            BlockTextLine = LineHeightOf(CharFormat(RunChar));
            Counted += static_cast<int>(number.size());
        } else if (Position() == BlockStart) {
            // Nothing of the paragraph is in the document yet.
            Cursor.insertText(number + Run, CharFormat(RunChar));
            Run.clear();
        } else {
            QTextCursor(Cursor.block()).insertText(number, CharFormat(RunChar));
        }
        break;
    }
    case ListStep::Piece:
    case ListStep::Start: {
        if (Measuring) {
            ListOpen = true;
            break;
        }
        QTextListFormat list = step == ListStep::Piece ? LastList->format() : QTextListFormat();
        if (step == ListStep::Start) {
            list.setStyle(p.List == RtfListKind::Decimal ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            list.setIndent(p.Left + p.First < kBulletRoomTwips ? 1 : 0);
        }
        LastList = Cursor.createList(list);
        break;
    }
    }
}

// Consecutive items of one kind form one list, so numbers run on. Long
// lists are kept in pieces: bullets look the same whatever list holds them;
// items of a numbered list past its first piece carry their number as text.
RtfDocumentBuilder::ListStep RtfDocumentBuilder::NextListStep(RtfListKind kind) {
    const bool continues =
        (Measuring ? ListOpen : LastList != nullptr) && LastListKind == kind && LastListParagraph == Paragraph - 1;
    LastListParagraph = Paragraph;
    if (continues && LastListItems < (kind == RtfListKind::Decimal ? kMaxNumberedItems : kMaxBulletItems)) {
        ++LastListItems;
        return ListStep::Join;
    }
    if (continues && kind == RtfListKind::Decimal) {
        ++LastListItems;
        return ListStep::Number;
    }
    LastListItems = 1;
    if (continues)
        return ListStep::Piece;
    LastListKind = kind;
    return ListStep::Start;
}

// An item whose number is written out stands where the list's items stand.
QTextBlockFormat RtfDocumentBuilder::NumberedItemFormat(const QTextBlockFormat& format) {
    const int indent = LastList->format().indent();
    if (!(CachedItemBase == format) || CachedItemIndent != indent) {
        CachedItemBase = format;
        CachedItemIndent = indent;
        CachedItem = format;
        CachedItem.setIndent(indent);
    }
    return CachedItem;
}

namespace {

QStringList FamiliesForFace(const QString& face) {
    // Our summaries name their font "Ariel"; their tables are laid out for
    // Arial's widths, so a system without that face falls back to Arial or a
    // face with Arial's widths rather than to the first sans face at hand
    // (the table's columns would run over their tab stops). The name itself
    // is kept, so a save writes it back unchanged.
    if (face.compare(QLatin1String("Ariel"), Qt::CaseInsensitive) == 0)
        return {face, QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")};
    return {face};
}

} // namespace

QTextCharFormat RtfDocumentBuilder::CharFormat(const RtfCharState& state) {
    if (CachedFormatState && *CachedFormatState == state)
        return CachedFormat;
    QTextCharFormat f;
    const auto font = Fonts.constFind(state.Font < 0 ? DefaultFont : state.Font);
    if (font != Fonts.cend() && !font->Name.isEmpty())
        f.setFontFamilies(FamiliesForFace(font->Name));
    f.setFontPointSize(state.HalfPoints / 2.0);
    f.setFontWeight(state.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(state.Italic);
    f.setFontUnderline(state.Underline);
    f.setFontStrikeOut(state.Strike);
    if (state.Colour >= 0 && static_cast<size_t>(state.Colour) < Colours.size() && Colours[state.Colour])
        f.setForeground(*Colours[state.Colour]);
    CachedFormatState = state;
    CachedFormat = f;
    return f;
}

} // namespace merlow::richtext
