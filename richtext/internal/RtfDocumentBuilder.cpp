#include "richtext/internal/RtfDocumentBuilder.h"

#include "richtext/DocumentHeight.h"
#include "richtext/internal/RtfCodePage.h"
#include "richtext/internal/RtfUnits.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <utility>

namespace merlow::richtext {
namespace {

// Far deeper than any real document nests; beyond it the text is read at
// the deepest state kept, so the stack never grows with the input.
constexpr size_t kMaxGroupDepth = 256;
// Tables and names stay small whatever a file claims.
constexpr int kMaxFonts = 1024;
constexpr size_t kMaxColours = 1024;
constexpr int kMaxTabs = 64;
constexpr int kMaxNameLength = 256;
constexpr int kMaxMarkerLength = 32;
constexpr int kMaxTwips = 31680; // 22 inches, the widest page a word processor offers
constexpr int kMaxHalfPoints = 3276;
// A bullet needs room left of the first line; with less, the list's own indent gives it.
constexpr int kBulletRoomTwips = 360;
// Adding an item to a list costs Qt time in proportion to the list's
// length: lists are kept short enough for that not to show.
constexpr int kMaxBulletItems = 16;
constexpr int kMaxNumberedItems = 64;

int ClampTwips(int twips, int lowest = -kMaxTwips) { return std::clamp(twips, lowest, kMaxTwips); }

// "1.", "12)", "(3)" number a list; anything else marks a bullet.
RtfListKind ListKindOfMarker(const QString& marker) {
    QString m = marker.trimmed();
    if (m.startsWith(u'('))
        m.remove(0, 1);
    if (m.endsWith(u'.') || m.endsWith(u')'))
        m.chop(1);
    const bool number = !m.isEmpty() && std::all_of(m.begin(), m.end(), [](QChar c) { return c.isDigit(); });
    return number ? RtfListKind::Decimal : RtfListKind::Disc;
}

// Characters that QTextDocument takes as structure (paragraph breaks,
// frames, objects) or that carry nothing; \'hh and \u can name them all.
bool IsStructureOrControl(QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || u == QChar::ParagraphSeparator || u == QChar::ObjectReplacementCharacter ||
           u == 0xFDD0 || u == 0xFDD1 || u == 0x7F;
}

} // namespace

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument& doc, int maxLength)
    : Doc(doc), Capacity(maxLength < INT_MAX ? std::max(maxLength, 0) + 1 : INT_MAX),
      DocCodePage(kRtfDefaultCodePage) {
    Doc.clear();
    // Loading is not an edit: no undo steps, and one layout pass at the end.
    UndoWasEnabled = Doc.isUndoRedoEnabled();
    Doc.setUndoRedoEnabled(false);
    Cursor = QTextCursor(&Doc);
    Cursor.beginEditBlock();
    Stack.emplace_back();
}

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument& doc, int maxLength, qreal heightLimit, int paragraphLimit)
    : Doc(doc), Capacity(maxLength < INT_MAX ? std::max(maxLength, 0) + 1 : INT_MAX),
      DocCodePage(kRtfDefaultCodePage), Measuring(true), HeightLimit(heightLimit),
      ParagraphLimit(std::max(paragraphLimit, 1)) {
    Doc.clear();
    BlockMarkLine = LineHeightOf(Doc.begin().charFormat());
    Stack.emplace_back();
}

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

bool RtfDocumentBuilder::Feed(const RtfToken& token) {
    const bool ignorable = std::exchange(IgnorableNext, false);
    switch (token.kind) {
    case RtfToken::End:
        return false;
    case RtfToken::GroupOpen:
        OpenGroup();
        break;
    case RtfToken::GroupClose:
        CloseGroup();
        return Stack.size() > 1 || DepthBeyondBound > 0;
    case RtfToken::Word:
        OnWord(token, ignorable);
        break;
    case RtfToken::Symbol:
        OnSymbol(token.symbol);
        break;
    case RtfToken::HexByte:
        OnBytes(QByteArrayView(&token.symbol, 1));
        break;
    case RtfToken::Text:
        OnBytes(QByteArrayView(token.text.data(), static_cast<qsizetype>(token.text.size())));
        break;
    }
    return !Overflowed && !Taller && !TooManyParagraphs();
}

void RtfDocumentBuilder::Finish() {
    FlushBytes();
    FlushRun();
    if (Measuring) {
        // As below: a last paragraph without text merges into the one
        // before; cutting the end to the length may take the last
        // paragraph's text or its break too.
        if (Paragraph == 0 || BlockTextLine) {
            FormatBlock(ClosingPara ? *ClosingPara : State().Para);
            const int maxLength = Capacity == INT_MAX ? INT_MAX : Capacity - 1;
            if (Counted <= maxLength || maxLength > BlockStart)
                Height.Add(BlockTextLine ? *BlockTextLine : BlockMarkLine);
            else if (maxLength == BlockStart)
                Height.Add(BlockMarkLine);
        }
        Taller = Taller || Height.Total() > HeightLimit;
        return;
    }
    // A document ends with the mark of its last paragraph; nothing after it
    // forms a paragraph of its own.
    if (Paragraph > 0 && Cursor.block().length() == 1) {
        // Qt keeps the format of the later block when two merge.
        const QTextBlock kept = Cursor.block().previous();
        const QTextBlockFormat format = kept.blockFormat();
        const QTextCharFormat charFormat = kept.charFormat();
        Cursor.deletePreviousChar();
        Cursor.setBlockFormat(format);
        Cursor.setBlockCharFormat(charFormat);
    } else {
        FormatBlock(ClosingPara ? *ClosingPara : State().Para);
    }
    TrimToMaxLength();
    Cursor.endEditBlock();
    Doc.setUndoRedoEnabled(UndoWasEnabled);
    Doc.setModified(false);
}

void RtfDocumentBuilder::OpenGroup() {
    FlushBytes();
    PendingSkip = 0;
    if (Stack.size() >= kMaxGroupDepth)
        ++DepthBeyondBound;
    else
        Stack.push_back(State());
}

void RtfDocumentBuilder::CloseGroup() {
    FlushBytes();
    PendingSkip = 0;
    if (DepthBeyondBound > 0) {
        --DepthBeyondBound;
        return;
    }
    if (Stack.size() <= 1)
        return;
    const RtfGroupState closed = std::move(Stack.back());
    Stack.pop_back();
    if (Stack.size() == 1)
        ClosingPara = closed.Para; // the last paragraph ends with the document
    switch (closed.Destination) {
    case RtfDestination::FontTable:
        if (!FontBeingRead.Name.isEmpty())
            StoreFont();
        break;
    case RtfDestination::ListText:
        if (State().Destination != RtfDestination::ListText)
            State().Para.List = ListKindOfMarker(ListTextRead);
        break;
    case RtfDestination::Pn:
        if (State().Destination != RtfDestination::Pn && PnKind != RtfListKind::None)
            State().Para.List = PnKind;
        break;
    default:
        break;
    }
}

void RtfDocumentBuilder::OnWord(const RtfToken& token, bool ignorable) {
    FlushBytes();
    const RtfWord word = LookUpRtfWord(token.text);
    const RtfDestination destination = State().Destination;
    if (destination == RtfDestination::Skip)
        return;
    if (ignorable && word != RtfWord::Pn) {
        State().Destination = RtfDestination::Skip;
        return;
    }
    if (ConsumeSkip() || OnDestinationWord(word))
        return;
    OnDocumentWord(word, token);
    switch (destination) {
    case RtfDestination::Body:
        OnCharWord(word, token);
        OnParaWord(word, token.param);
        OnTextWord(word);
        break;
    case RtfDestination::ListText:
        OnTextWord(word);
        break;
    default:
        OnTableWord(word, token.param);
        break;
    }
}

bool RtfDocumentBuilder::OnDestinationWord(RtfWord word) {
    RtfDestination& destination = State().Destination;
    switch (word) {
    case RtfWord::FontTable:
        destination = RtfDestination::FontTable;
        FontBeingRead = {};
        return true;
    case RtfWord::ColourTable:
        destination = RtfDestination::ColourTable;
        ColourBeingRead.reset();
        return true;
    case RtfWord::ListText:
        destination = RtfDestination::ListText;
        ListTextRead.clear();
        return true;
    case RtfWord::Pn:
        destination = RtfDestination::Pn;
        PnKind = RtfListKind::None;
        return true;
    case RtfWord::PnTextBefore:
    case RtfWord::PnTextAfter:
    case RtfWord::SkippedDestination:
        destination = RtfDestination::Skip;
        return true;
    default:
        return false;
    }
}

void RtfDocumentBuilder::OnDocumentWord(RtfWord word, const RtfToken& token) {
    switch (word) {
    case RtfWord::AnsiCodePage:
        DocCodePage = token.param > 0 ? token.param : kRtfDefaultCodePage;
        break;
    case RtfWord::Pc: DocCodePage = 437; break;
    case RtfWord::Pca: DocCodePage = 850; break;
    case RtfWord::Mac: DocCodePage = 10000; break;
    case RtfWord::DefaultFont:
        DefaultFont = token.param;
        break;
    case RtfWord::UnicodeSkip:
        State().UnicodeSkip = token.hasParam ? std::clamp(token.param, 0, 16) : 1;
        break;
    case RtfWord::Unicode: {
        if (!token.hasParam)
            break;
        // Values past 32767 come as negative 16-bit numbers.
        const int code = token.param < 0 ? token.param + 65536 : token.param;
        if (code > 0 && code <= 0xFFFF)
            AppendText(QString(QChar(static_cast<char16_t>(code))));
        else if (code > 0xFFFF && code <= 0x10FFFF) {
            const char32_t wide = static_cast<char32_t>(code);
            AppendText(QString::fromUcs4(&wide, 1));
        }
        PendingSkip = State().UnicodeSkip;
        break;
    }
    default:
        break;
    }
}

void RtfDocumentBuilder::OnTableWord(RtfWord word, int param) {
    const RtfDestination destination = State().Destination;
    if (destination == RtfDestination::FontTable) {
        if (word == RtfWord::Font)
            FontDefinition = param;
        else if (word == RtfWord::FontCharset)
            FontBeingRead.CodePage = CodePageOfCharset(param);
    } else if (destination == RtfDestination::ColourTable) {
        if (word != RtfWord::Red && word != RtfWord::Green && word != RtfWord::Blue)
            return;
        if (!ColourBeingRead)
            ColourBeingRead = QColor(0, 0, 0);
        const int value = std::clamp(param, 0, 255);
        if (word == RtfWord::Red)
            ColourBeingRead->setRed(value);
        else if (word == RtfWord::Green)
            ColourBeingRead->setGreen(value);
        else
            ColourBeingRead->setBlue(value);
    } else if (destination == RtfDestination::Pn) {
        if (word == RtfWord::PnBullet)
            PnKind = RtfListKind::Disc;
        else if (word == RtfWord::PnBody || word == RtfWord::PnDecimal)
            PnKind = RtfListKind::Decimal;
    }
}

void RtfDocumentBuilder::OnCharWord(RtfWord word, const RtfToken& token) {
    RtfCharState& c = State().Char;
    const bool on = !token.hasParam || token.param != 0;
    switch (word) {
    case RtfWord::Plain: c = RtfCharState{}; break;
    case RtfWord::Font: c.Font = token.param; break;
    case RtfWord::FontSize: c.HalfPoints = token.hasParam ? std::clamp(token.param, 2, kMaxHalfPoints) : 24; break;
    case RtfWord::Colour: c.Colour = std::max(token.param, 0); break;
    case RtfWord::Bold: c.Bold = on; break;
    case RtfWord::Italic: c.Italic = on; break;
    case RtfWord::Underline: c.Underline = on; break;
    case RtfWord::UnderlineNone: c.Underline = false; break;
    case RtfWord::Strike: c.Strike = on; break;
    default: break;
    }
}

void RtfDocumentBuilder::OnParaWord(RtfWord word, int param) {
    RtfParaState& p = State().Para;
    switch (word) {
    case RtfWord::Pard: p = RtfParaState{}; break;
    case RtfWord::LeftIndent: p.Left = ClampTwips(param); break;
    case RtfWord::RightIndent: p.Right = ClampTwips(param); break;
    case RtfWord::FirstIndent: p.First = ClampTwips(param); break;
    case RtfWord::SpaceBefore: p.Before = ClampTwips(param, 0); break;
    case RtfWord::SpaceAfter: p.After = ClampTwips(param, 0); break;
    case RtfWord::AlignLeft: p.Align = Qt::AlignLeft; break;
    case RtfWord::AlignCentre: p.Align = Qt::AlignHCenter; break;
    case RtfWord::AlignRight: p.Align = Qt::AlignRight; break;
    case RtfWord::AlignJustify: p.Align = Qt::AlignJustify; break;
    case RtfWord::TabRight: p.NextTabType = QTextOption::RightTab; break;
    case RtfWord::TabCentre: p.NextTabType = QTextOption::CenterTab; break;
    case RtfWord::TabDecimal: p.NextTabType = QTextOption::DelimiterTab; break;
    case RtfWord::TabStop:
    case RtfWord::BarTab:
        if (p.Tabs.size() < kMaxTabs)
            p.Tabs.append(QTextOption::Tab(TwipsToPixels(ClampTwips(param, 0)), p.NextTabType,
                                           p.NextTabType == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
        p.NextTabType = QTextOption::LeftTab;
        break;
    case RtfWord::ListOverride:
        if (param > 0 && p.List == RtfListKind::None)
            p.List = RtfListKind::Disc;
        break;
    default: break;
    }
}

void RtfDocumentBuilder::OnTextWord(RtfWord word) {
    char16_t c = 0;
    switch (word) {
    case RtfWord::Par:
    case RtfWord::Row:
        if (State().Destination == RtfDestination::Body)
            EndParagraph();
        return;
    case RtfWord::Line: c = QChar::LineSeparator; break;
    case RtfWord::Tab:
    case RtfWord::Cell: c = u'\t'; break;
    case RtfWord::EmDash: c = u'\u2014'; break;
    case RtfWord::EnDash: c = u'\u2013'; break;
    case RtfWord::Bullet: c = u'\u2022'; break;
    case RtfWord::LeftQuote: c = u'\u2018'; break;
    case RtfWord::RightQuote: c = u'\u2019'; break;
    case RtfWord::LeftDoubleQuote: c = u'\u201C'; break;
    case RtfWord::RightDoubleQuote: c = u'\u201D'; break;
    case RtfWord::EmSpace: c = u'\u2003'; break;
    case RtfWord::EnSpace: c = u'\u2002'; break;
    default: return;
    }
    AppendText(QString(QChar(c)));
}

void RtfDocumentBuilder::OnSymbol(char symbol) {
    FlushBytes();
    if (State().Destination == RtfDestination::Skip)
        return;
    if (symbol == '*') {
        IgnorableNext = true;
        return;
    }
    if (ConsumeSkip())
        return;
    switch (symbol) {
    case '\\': case '{': case '}': AppendText(QString(QChar(symbol))); break;
    case '~': AppendText(QString(QChar(u'\u00A0'))); break;
    case '-': AppendText(QString(QChar(u'\u00AD'))); break;
    case '_': AppendText(QString(QChar(u'\u2011'))); break;
    default: break;
    }
}

void RtfDocumentBuilder::OnBytes(QByteArrayView bytes) {
    const RtfDestination destination = State().Destination;
    if (destination == RtfDestination::Skip)
        return;
    if (PendingSkip > 0) {
        const qsizetype skipped = std::min<qsizetype>(PendingSkip, bytes.size());
        bytes = bytes.sliced(skipped);
        PendingSkip -= static_cast<int>(skipped);
    }
    switch (destination) {
    case RtfDestination::Body:
        Bytes.append(bytes);
        break;
    case RtfDestination::FontTable:
        for (qsizetype end; (end = bytes.indexOf(';')) >= 0; bytes = bytes.sliced(end + 1)) {
            AppendText(DecodeCodePage(bytes.first(end), CodePage()));
            StoreFont();
        }
        AppendText(DecodeCodePage(bytes, CodePage()));
        break;
    case RtfDestination::ColourTable:
        for (char b : bytes) {
            if (b != ';')
                continue;
            if (Colours.size() < kMaxColours)
                Colours.push_back(ColourBeingRead);
            ColourBeingRead.reset();
        }
        break;
    case RtfDestination::ListText:
        AppendText(DecodeCodePage(bytes, CodePage()));
        break;
    default:
        break;
    }
}

bool RtfDocumentBuilder::ConsumeSkip() {
    if (PendingSkip <= 0)
        return false;
    --PendingSkip;
    return true;
}

void RtfDocumentBuilder::AppendText(const QString& text) {
    switch (State().Destination) {
    case RtfDestination::Body:
        if (!(State().Char == RunChar)) {
            FlushRun();
            RunChar = State().Char;
        }
        Run += text;
        break;
    case RtfDestination::FontTable:
        if (FontBeingRead.Name.size() < kMaxNameLength)
            FontBeingRead.Name += text.left(kMaxNameLength);
        break;
    case RtfDestination::ListText:
        if (ListTextRead.size() < kMaxMarkerLength)
            ListTextRead += text.left(kMaxMarkerLength);
        break;
    default:
        break;
    }
}

void RtfDocumentBuilder::StoreFont() {
    if (Fonts.size() < kMaxFonts || Fonts.contains(FontDefinition))
        Fonts.insert(FontDefinition, {FontBeingRead.Name.trimmed(), FontBeingRead.CodePage});
    FontBeingRead = {};
}

int RtfDocumentBuilder::CodePage() {
    const int font = State().Char.Font < 0 ? DefaultFont : State().Char.Font;
    const auto it = Fonts.constFind(font);
    return it != Fonts.cend() && it->CodePage > 0 ? it->CodePage : DocCodePage;
}

void RtfDocumentBuilder::FlushBytes() {
    if (Bytes.isEmpty())
        return;
    const QString text = DecodeCodePage(Bytes, CodePage());
    Bytes.clear();
    AppendText(text);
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
