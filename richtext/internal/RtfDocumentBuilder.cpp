// The document builder: groups and their states, the control words, the
// font and colour tables, bytes decoded by their code page.
#include "richtext/internal/RtfDocumentBuilder.h"

#include "richtext/internal/RtfCodePage.h"
#include "richtext/internal/RtfUnits.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace merlow::richtext {
namespace {

// Far deeper than any real document nests; beyond it the text is read at
// the deepest state kept, so the stack never grows with the input.
constexpr size_t kMaxGroupDepth = 256;
// Tables and names stay small whatever a file claims.
constexpr int kMaxFonts = 1024;
// Further entries are dropped, so the numbers of those already stored do not shift.
constexpr size_t kMaxColours = 1024;
constexpr int kMaxTabs = 64;
// Tested before adding, and each addition is cut to the same length, so a name can reach 255 + 256
// = 511 characters but no more. The marker limit works the same way.
constexpr int kMaxNameLength = 256;
constexpr int kMaxMarkerLength = 32;
constexpr int kMaxTwips = 31680; // 22 inches, the widest page a word processor offers
constexpr int kMaxHalfPoints = 3276;

// Indents may be negative, as in a hanging first line; spacing and tab positions pass 0 as the
// lowest value.
int ClampTwips(int twips, int lowest = -kMaxTwips) { return std::clamp(twips, lowest, kMaxTwips); }

// "1.", "12)", "(3)" number a list; anything else marks a bullet.
RtfListKind ListKindOfMarker(const QString& marker) {
    // Trimming removes the tab that usually ends a marker: "1." and a tab becomes "1", a number,
    // while "a." becomes "a", a bullet. An empty rest needs its own test because all_of holds for
    // no characters.
    QString m = marker.trimmed();
    if (m.startsWith(u'('))
        m.remove(0, 1);
    if (m.endsWith(u'.') || m.endsWith(u')'))
        m.chop(1);
    const bool number = !m.isEmpty() && std::all_of(m.begin(), m.end(), [](QChar c) { return c.isDigit(); });
    return number ? RtfListKind::Decimal : RtfListKind::Disc;
}

} // namespace

// Builds the document. Capacity is one more than the limit, 101 for 100, so that text running past
// the limit can be told from text that just fills it; INT_MAX stays as it is, since adding one
// would overflow.
RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument& doc, int maxLength)
    : Doc(doc), Capacity(maxLength < INT_MAX ? std::max(maxLength, 0) + 1 : INT_MAX),
      DocCodePage(kRtfDefaultCodePage) {
    Doc.clear();
    // Loading is not an edit: no undo steps, and one layout pass at the end.
    UndoWasEnabled = Doc.isUndoRedoEnabled();
    Doc.setUndoRedoEnabled(false);
    Cursor = QTextCursor(&Doc);
    // Stays open until Finish, which must therefore follow every build, also one stopped early.
    Cursor.beginEditBlock();
    // The base state stays on the stack throughout, so State() has an entry even before the first
    // brace and after the last.
    Stack.emplace_back();
}

// Measures without building: no cursor and no edit block are opened, and Finish returns before it
// would close one. The document is still cleared, and its one empty block supplies the line height
// of an empty paragraph.
RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument& doc, int maxLength, qreal heightLimit, int paragraphLimit)
    : Doc(doc), Capacity(maxLength < INT_MAX ? std::max(maxLength, 0) + 1 : INT_MAX),
      DocCodePage(kRtfDefaultCodePage), Measuring(true), HeightLimit(heightLimit),
      ParagraphLimit(std::max(paragraphLimit, 1)) {
    Doc.clear();
    BlockMarkLine = LineHeightOf(Doc.begin().charFormat());
    Stack.emplace_back();
}

// Takes one token and returns false when reading should stop: at the end of the bytes, at the
// close of the outermost group or once a limit is passed. The caller then calls Finish.
bool RtfDocumentBuilder::Feed(const RtfToken& token) {
    // The \* mark holds for the next token only, whatever that is.
    const bool ignorable = std::exchange(IgnorableNext, false);
    switch (token.kind) {
    case RtfToken::End:
        return false;
    case RtfToken::GroupOpen:
        OpenGroup();
        break;
    case RtfToken::GroupClose:
        CloseGroup();
        // The document's own brace raises the stack from 1 to 2, so a return to 1 is its end and
        // bytes after it are not read.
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

// Bytes go first, because decoding them adds to the run that is flushed next.
void RtfDocumentBuilder::Finish() {
    FlushBytes();
    FlushRun();
    if (Measuring) {
        // As below: a last paragraph without text merges into the one
        // before; cutting the end to the length may take the last
        // paragraph's text or its break too.
        if (Paragraph == 0 || BlockTextLine) {
            FormatBlock(ClosingPara ? *ClosingPara : State().Para);
            // Takes back the one that the constructor added.
            const int maxLength = Capacity == INT_MAX ? INT_MAX : Capacity - 1;
            // With the last paragraph starting at 10, a limit of 11 or more keeps a line with
            // text, 10 keeps an empty line, and 9 takes the paragraph away, so no height is added.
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
        // Both formats are copied before the deletion, which merges the two blocks.
        const QTextBlockFormat format = kept.blockFormat();
        const QTextCharFormat charFormat = kept.charFormat();
        Cursor.deletePreviousChar();
        Cursor.setBlockFormat(format);
        Cursor.setBlockCharFormat(charFormat);
    } else {
        // When the outermost group was closed, its paragraph settings are gone from the stack and
        // ClosingPara holds them; when the bytes ended early, the innermost open state still has
        // them.
        FormatBlock(ClosingPara ? *ClosingPara : State().Para);
    }
    TrimToMaxLength();
    Cursor.endEditBlock();
    // Undo returns only after the last edit, so that nothing of the loading can be undone; the
    // modified mark is cleared last because the edits set it.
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

// Groups past the depth bound were only counted, so they are closed by counting down before the
// stack is touched.
void RtfDocumentBuilder::CloseGroup() {
    FlushBytes();
    PendingSkip = 0;
    if (DepthBeyondBound > 0) {
        --DepthBeyondBound;
        return;
    }
    if (Stack.size() <= 1)
        return;
    // Kept past the pop, because what the group found out is stored in the state around it.
    const RtfGroupState closed = std::move(Stack.back());
    Stack.pop_back();
    if (Stack.size() == 1)
        ClosingPara = closed.Para; // the last paragraph ends with the document
    switch (closed.Destination) {
    case RtfDestination::FontTable:
        // Catches a last entry without its semicolon. After a semicolon the name is empty, so {\f0
        // Arial;} is not stored twice.
        if (!FontBeingRead.Name.isEmpty())
            StoreFont();
        break;
    case RtfDestination::ListText:
        // A group nested in the marker inherits its destination, so the marker is judged only when
        // the outermost such group closes: in {\pntext{\b 1.}\tab} that is at the second brace.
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
    // \* hides the group even when the word is in the table; \pn is let through because writers
    // put it in this form and it tells the kind of list.
    if (ignorable && word != RtfWord::Pn) {
        State().Destination = RtfDestination::Skip;
        return;
    }
    // A whole control word counts as one fallback character, and once swallowed it must not open a
    // destination.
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
        // Font table, colour table and \pn group end up here; formatting and text words have no
        // effect in them.
        OnTableWord(word, token.param);
        break;
    }
}

// Changes the innermost group only, so the former destination returns when that group closes. Each
// case also clears what an earlier group of its kind left behind.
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
        // Here \f names the entry being defined; in the body it selects a font.
        if (word == RtfWord::Font)
            FontDefinition = param;
        else if (word == RtfWord::FontCharset)
            FontBeingRead.CodePage = CodePageOfCharset(param);
    } else if (destination == RtfDestination::ColourTable) {
        if (word != RtfWord::Red && word != RtfWord::Green && word != RtfWord::Blue)
            return;
        // The first component turns an empty entry into black, so \red255; gives 255, 0, 0, while
        // a bare semicolon leaves the entry without a colour.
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
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !token.hasParam || token.param != 0;
    switch (word) {
    case RtfWord::Plain: c = RtfCharState{}; break;
    case RtfWord::Font: c.Font = token.param; break;
    // Sizes are half points, so a bare \fs means 12 points.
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
        // A tab kind applies to one stop: \tqr\tx1440\tx2880 sets a right tab at 96 pixels and a
        // left one at 192. It is reset even when the stop itself was one too many.
        p.NextTabType = QTextOption::LeftTab;
        break;
    case RtfWord::ListOverride:
        // The list tables are skipped, so \ls tells only that there is a list: a bullet is assumed
        // unless the marker has already given the kind, and a marker read later replaces it.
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
        // Inside a marker these words do not end the body's paragraph.
        if (State().Destination == RtfDestination::Body)
            EndParagraph();
        return;
    case RtfWord::Line: c = QChar::LineSeparator; break;
    case RtfWord::Tab:
    // Together with Row above, a table row becomes one paragraph with a tab after each cell.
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
    // Tested before the fallback count, so \* does not use up one of its characters.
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
    // The fallback is counted in bytes here: with one to skip, "?abc" leaves "abc", and a count
    // larger than the run carries over to the next token.
    if (PendingSkip > 0) {
        const qsizetype skipped = std::min<qsizetype>(PendingSkip, bytes.size());
        bytes = bytes.sliced(skipped);
        PendingSkip -= static_cast<int>(skipped);
    }
    switch (destination) {
    case RtfDestination::Body:
        // Only collected, because a character of two bytes may come as two \' tokens and has to be
        // decoded in one piece.
        Bytes.append(bytes);
        break;
    case RtfDestination::FontTable:
        // One run may end several entries: "Arial;Cour" stores Arial and keeps "Cour" as the start
        // of the next name.
        for (qsizetype end; (end = bytes.indexOf(';')) >= 0; bytes = bytes.sliced(end + 1)) {
            AppendText(DecodeCodePage(bytes.first(end), CodePage()));
            StoreFont();
        }
        AppendText(DecodeCodePage(bytes, CodePage()));
        break;
    case RtfDestination::ColourTable:
        for (char b : bytes) {
            // Only the semicolon counts; blanks and line ends between the entries are passed over.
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
        // A run holds text of one format, so the old run is flushed before RunChar takes the new
        // state.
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
    // A full table still lets a known number be defined again.
    if (Fonts.size() < kMaxFonts || Fonts.contains(FontDefinition))
        Fonts.insert(FontDefinition, {FontBeingRead.Name.trimmed(), FontBeingRead.CodePage});
    FontBeingRead = {};
}

// A negative font number means none was chosen and the document's default applies; a font that is
// missing or has code page 0 falls back to the document's code page.
int RtfDocumentBuilder::CodePage() {
    const int font = State().Char.Font < 0 ? DefaultFont : State().Char.Font;
    const auto it = Fonts.constFind(font);
    return it != Fonts.cend() && it->CodePage > 0 ? it->CodePage : DocCodePage;
}

// Has to run before any change of font or group, because the bytes are decoded with the font in
// force at the time of the call.
void RtfDocumentBuilder::FlushBytes() {
    if (Bytes.isEmpty())
        return;
    const QString text = DecodeCodePage(Bytes, CodePage());
    Bytes.clear();
    AppendText(text);
}

} // namespace merlow::richtext
