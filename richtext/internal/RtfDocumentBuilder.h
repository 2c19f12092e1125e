#pragma once
// Turns the tokens of an RTF document into a QTextDocument: the groups with
// their formatting state, the font and colour tables, paragraphs, bullets.

#include "richtext/internal/RtfControlWords.h"
#include "richtext/internal/RtfTokenizer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextOption>

#include <climits>
#include <optional>
#include <vector>

class QTextDocument;
class QTextList;

namespace merlow::richtext {

enum class RtfDestination : uint8_t { Body, FontTable, ColourTable, ListText, Pn, Skip };
enum class RtfListKind : uint8_t { None, Disc, Decimal };

struct RtfCharState {
    int Font = -1;
    int HalfPoints = 24;
    int Colour = 0;
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    bool operator==(const RtfCharState&) const = default;
};

struct RtfParaState {
    Qt::Alignment Align = Qt::AlignLeft;
    int Left = 0, Right = 0, First = 0, Before = 0, After = 0; // twips
    QList<QTextOption::Tab> Tabs;
    QTextOption::TabType NextTabType = QTextOption::LeftTab;
    RtfListKind List = RtfListKind::None;
    bool operator==(const RtfParaState&) const = default;
};

struct RtfGroupState {
    RtfCharState Char;
    RtfParaState Para;
    RtfDestination Destination = RtfDestination::Body;
    int UnicodeSkip = 1;
};

// The height a built document would reach at least (HeightAtLeast), found
// by reading without building: a document far too tall to show is known as
// such before Qt spends seconds taking in its paragraphs. The sum runs in
// the document's order, as HeightAtLeast's does, so that the two agree to
// the last bit; until the end it leaves out the last two paragraphs, which
// may still change or merge.
class RtfHeightTally {
public:
    void Add(qreal line);
    // The paragraphs that can no longer change.
    qreal Settled() const { return SettledSum; }
    qreal Total() const;

private:
    qreal SettledSum = 0;
    qreal Recent[2] = {};
    int RecentCount = 0;
};

class RtfDocumentBuilder {
public:
    // The document holds at most maxLength characters.
    explicit RtfDocumentBuilder(QTextDocument& doc, int maxLength = INT_MAX);
    // Reads without building: the document, left as it is (empty), only
    // lends its default font. Feeding stops once the document would stand
    // taller than heightLimit or hold more than paragraphLimit paragraphs.
    RtfDocumentBuilder(QTextDocument& doc, int maxLength, qreal heightLimit, int paragraphLimit = INT_MAX);
    // False once the document's outermost group has closed or it is full.
    bool Feed(const RtfToken& token);
    void Finish();
    // Whether text past the document's length had to be left out.
    bool Cut() const { return Overflowed; }
    // Measuring: whether the built document's HeightAtLeast would pass the limit.
    bool TooTall() const { return Taller; }
    // Measuring: whether the built document would hold more paragraphs than the limit.
    bool TooManyParagraphs() const { return Paragraph >= ParagraphLimit; }
    // Measuring, with too many paragraphs: the characters before the break
    // that reached the limit, those the limit's paragraphs hold.
    int LengthOfFirstParagraphs() const { return Counted - 1; }

private:
    struct FontEntry {
        QString Name;
        int CodePage = 0;
    };

    RtfGroupState& State() { return Stack.back(); }
    void OpenGroup();
    void CloseGroup();
    void OnWord(const RtfToken& token, bool ignorable);
    bool OnDestinationWord(RtfWord word);
    void OnDocumentWord(RtfWord word, const RtfToken& token);
    void OnTableWord(RtfWord word, int param);
    void OnCharWord(RtfWord word, const RtfToken& token);
    void OnParaWord(RtfWord word, int param);
    void OnTextWord(RtfWord word);
    void OnSymbol(char symbol);
    void OnBytes(QByteArrayView bytes);
    bool ConsumeSkip();
    void AppendText(const QString& text);
    void AppendFontTableText(const QString& text);
    void StoreFont();
    int CodePage();
    void FlushBytes();
    void FlushRun();
    void TrimRun();
    void InsertRun();
    void EndParagraph();
    void TrimToMaxLength();
    QTextBlockFormat BlockFormat(const RtfParaState& p);
    // What a paragraph's list marking makes of it.
    enum class ListStep : uint8_t {
        None,
        Join,   // the next item of the list before
        Number, // the same, past the list's first piece: its number written out
        Piece,  // the list before goes on in a new piece
        Start,  // a list of its own
    };
    void FormatBlock(const RtfParaState& p);
    ListStep NextListStep(RtfListKind kind);
    QTextBlockFormat NumberedItemFormat(const QTextBlockFormat& format);
    QTextCharFormat CharFormat(const RtfCharState& state);
    int Position() const { return Measuring ? Counted : Cursor.position(); }
    void MeasureText(const QTextCharFormat& format, int length);
    void MeasureBlockEnd(const QTextCharFormat& nextBlockFormat);
    qreal LineHeightOf(const QTextCharFormat& format);

    QTextDocument& Doc;
    // Room for one more character than the limit: the break after the last
    // paragraph goes again at the end.
    int Capacity;
    bool Overflowed = false;
    bool UndoWasEnabled = true;
    QTextCursor Cursor;
    std::vector<RtfGroupState> Stack;
    int DepthBeyondBound = 0;
    bool IgnorableNext = false;
    int PendingSkip = 0;
    int DocCodePage;
    int DefaultFont = 0;

    QHash<int, FontEntry> Fonts;
    int FontDefinition = 0;
    FontEntry FontBeingRead;
    std::vector<std::optional<QColor>> Colours;
    std::optional<QColor> ColourBeingRead;
    QString ListTextRead;
    RtfListKind PnKind = RtfListKind::None;

    QByteArray Bytes;    // body bytes waiting for their code page
    QString Run;         // body text waiting for its format
    RtfCharState RunChar;
    int BlockStart = 0; // where the current paragraph begins
    QTextList* LastList = nullptr;
    RtfListKind LastListKind = RtfListKind::None;
    int LastListItems = 0;
    int Paragraph = 0, LastListParagraph = -2;
    std::optional<RtfParaState> ClosingPara;
    std::optional<RtfCharState> CachedFormatState;
    QTextCharFormat CachedFormat;
    std::optional<RtfParaState> CachedBlockState;
    QTextBlockFormat CachedBlockFormat;
    QTextBlockFormat CachedItemBase, CachedItem;
    int CachedItemIndent = 0;
    // What the paragraph last formatted got, before joining a list: the
    // next one most likely keeps it.
    QTextBlockFormat NextBlockFormat;

    // Measuring instead of building.
    bool Measuring = false;
    bool Taller = false;
    qreal HeightLimit = 0;
    int ParagraphLimit = INT_MAX;
    RtfHeightTally Height;
    int Counted = 0;                      // what Cursor.position() would be
    bool ListOpen = false;                // what LastList would be
    std::optional<qreal> BlockTextLine;   // the current paragraph's first character's line
    qreal BlockMarkLine = 0;              // its line when it holds no text
    std::vector<std::pair<QTextCharFormat, qreal>> LineHeights;
};

} // namespace merlow::richtext
