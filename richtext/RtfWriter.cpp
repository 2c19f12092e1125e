/*
 * Turns a document into RTF in two walks over its blocks. The first gathers font families and text
 * colours, because the header's tables come before the text and the text names their entries by
 * number. The second writes each block as paragraph settings, list marker, runs and a closing
 * \par. Runs share a record of the character settings already written, so only changes go out.
 * Tables, header and body must therefore be made in that order.
 */
#include "richtext/RtfWriter.h"

#include "base/Win1252.h"
#include "richtext/internal/RtfUnits.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>

namespace merlow::richtext {
namespace {

// What the output has switched on so far; -1 until first written.
struct WrittenChar {
    // No real font number, size, colour number or on/off value is -1, so the first run writes all
    // its settings, even those that are off.
    int Font = -1, HalfPoints = -1, Colour = -1;
    int Bold = -1, Italic = -1, Underline = -1, Strike = -1;
};

// Whatever is not one of the three bullet shapes counts as numbered, so lettered and roman lists
// also go out with decimal numbers.
bool IsNumbered(const QTextList* list) {
    const QTextListFormat::Style style = list->format().style();
    return style != QTextListFormat::ListDisc && style != QTextListFormat::ListCircle &&
           style != QTextListFormat::ListSquare;
}

// Serves one document once: Out and Written keep growing from the first Compose, so a second call
// would append to the first result.
class RtfComposer {
public:
    explicit RtfComposer(const QTextDocument& doc) : Doc(doc) {}
    QByteArray Compose();

private:
    void CollectTables();
    void WriteHeader();
    void WriteParagraphFormat(const QTextBlock& block);
    void WriteListMarker(const QTextBlock& block);
    void WriteCharFormat(const QTextCharFormat& format);
    void WriteSwitch(const char* word, bool on, int& written, const char* off);
    void WriteText(QStringView text);
    QString FamilyOf(const QTextCharFormat& format) const;
    QString DefaultFamily() const;
    int HalfPointsOf(const QTextCharFormat& format) const;
    int ColourOf(const QTextCharFormat& format) const;

    const QTextDocument& Doc;
    QByteArray Out;
    // An entry's position is its \f number; entry 0 is the default family, which \deff0 in the
    // header points to.
    QStringList Fonts;
    // The entry at position i is \cf i+1, because \cf0 is the automatic colour.
    QList<QRgb> Colours;
    // Position in Fonts of the entry for bullet markers; stays -1 when the document has no
    // bulleted block.
    int SymbolFont = -1;
    WrittenChar Written;
};

QByteArray RtfComposer::Compose() {
    CollectTables();
    WriteHeader();
    for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next()) {
        WriteParagraphFormat(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            WriteCharFormat(fragment.charFormat());
            WriteText(fragment.text());
        }
        // The last block gets a \par too; our reader drops the empty paragraph that this leaves at
        // the end. Written is kept across blocks, since \pard resets paragraph settings only.
        Out += "\\par\r\n";
    }
    Out += "}\r\n";
    return Out;
}

// Must see every run that Compose writes, with the same FamilyOf and brush tests, or the later
// lookups would not find their entry.
void RtfComposer::CollectTables() {
    Fonts.append(DefaultFamily());
    bool bullets = false;
    for (QTextBlock block = Doc.begin(); block.isValid(); block = block.next()) {
        bullets = bullets || (block.textList() && !IsNumbered(block.textList()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!Fonts.contains(FamilyOf(format)))
                Fonts.append(FamilyOf(format));
            if (format.foreground().style() != Qt::NoBrush && !Colours.contains(format.foreground().color().rgb()))
                Colours.append(format.foreground().color().rgb());
        }
    }
    // Added after the walk without looking for an equal name: text set in a family called Symbol
    // keeps its own entry, and only this one gets the symbol charset.
    if (bullets) {
        SymbolFont = static_cast<int>(Fonts.size());
        Fonts.append(QStringLiteral("Symbol"));
    }
}

void RtfComposer::WriteHeader() {
    Out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (int i = 0; i < Fonts.size(); ++i) {
        Out += "{\\f" + QByteArray::number(i) + (i == SymbolFont ? "\\ftech\\fcharset2 " : "\\fnil\\fcharset0 ");
        QString name = Fonts[i];
        // A semicolon ends a font entry, so one inside the name would cut it short; WriteText
        // escapes braces and backslashes.
        name.remove(u';');
        WriteText(name);
        Out += ";}";
    }
    // The lone semicolon is the empty entry 0, the automatic colour; the first collected colour
    // thus becomes \cf1.
    Out += "}\r\n{\\colortbl ;";
    for (QRgb c : Colours)
        Out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
               QByteArray::number(qBlue(c)) + ";";
    Out += "}\r\n\\viewkind4";
}

void RtfComposer::WriteParagraphFormat(const QTextBlock& block) {
    const QTextBlockFormat f = block.blockFormat();
    // \pard puts everything back to its default, so left alignment and zero lengths below need no
    // words.
    Out += "\\pard";
    switch (f.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter: Out += "\\qc"; break;
    case Qt::AlignRight: Out += "\\qr"; break;
    case Qt::AlignJustify: Out += "\\qj"; break;
    default: break;
    }
    // Qt indents list items and indented blocks by whole steps on top of the margin.
    const int steps = f.indent() + (block.textList() ? block.textList()->format().indent() : 0);
    // With a block indent of 1, a list indent of 1, 40 pixels a step and no margin, this is 80
    // pixels or 1200 twips.
    const int left = PixelsToTwips(f.leftMargin() + steps * Doc.indentWidth());
    const std::pair<const char*, int> lengths[] = {
        {"\\li", left}, {"\\ri", PixelsToTwips(f.rightMargin())}, {"\\fi", PixelsToTwips(f.textIndent())},
        {"\\sb", PixelsToTwips(f.topMargin())}, {"\\sa", PixelsToTwips(f.bottomMargin())}};
    for (const auto& [word, twips] : lengths)
        if (twips != 0)
            Out += word + QByteArray::number(twips);
    // The word for a tab's kind has to stand before the \tx it applies to; a left tab has none.
    for (const QTextOption::Tab& tab : f.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            Out += "\\tqr";
        else if (tab.type == QTextOption::CenterTab)
            Out += "\\tqc";
        else if (tab.type == QTextOption::DelimiterTab)
            Out += "\\tqdec";
        Out += "\\tx" + QByteArray::number(PixelsToTwips(tab.position));
    }
    // Ends the last control word. A run whose settings are all written already adds no words, and
    // its first letters or digits would otherwise be read as part of this one.
    Out += ' ';
    WriteListMarker(block);
}

// The marker in the form that both old and new word processors read: the
// visible text for readers without numbering, then the numbering itself.
void RtfComposer::WriteListMarker(const QTextBlock& block) {
    const QTextList* list = block.textList();
    if (!list)
        return;
    if (IsNumbered(list)) {
        // itemNumber counts from 0. Each paragraph carries its own start number, so the third item
        // says 3 both in the visible text and in \pnstart.
        const QByteArray n = QByteArray::number(list->itemNumber(block) + 1);
        Out += "{\\pntext " + n + ".\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart" + n +
               "\\pnindent0{\\pntxta .}}";
        return;
    }
    // Disc, circle and square all become byte B7 of the Symbol font, its round bullet.
    const QByteArray f = QByteArray::number(SymbolFont);
    Out += "{\\pntext\\f" + f + "\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf" + f + "\\pnindent0{\\pntxtb\\'b7}}";
}

// Writes the difference from the run before: plain, bold, plain gives "\b " before the second run
// and "\b0 " before the third.
void RtfComposer::WriteCharFormat(const QTextCharFormat& format) {
    const qsizetype before = Out.size();
    const int font = static_cast<int>(Fonts.indexOf(FamilyOf(format)));
    if (font != Written.Font)
        Out += "\\f" + QByteArray::number(Written.Font = font);
    if (HalfPointsOf(format) != Written.HalfPoints)
        Out += "\\fs" + QByteArray::number(Written.HalfPoints = HalfPointsOf(format));
    if (ColourOf(format) != Written.Colour)
        Out += "\\cf" + QByteArray::number(Written.Colour = ColourOf(format));
    // Weights above Medium count as bold, DemiBold included, since RTF has only on and off.
    const bool bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() > QFont::Medium
                                                                   : Doc.defaultFont().bold();
    WriteSwitch("\\b", bold, Written.Bold, "\\b0");
    // Text without its own attribute has the document's default.
    const QFont fallback = Doc.defaultFont();
    const bool italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : fallback.italic();
    const bool underline = format.hasProperty(QTextFormat::TextUnderlineStyle) ? format.fontUnderline()
                                                                                : fallback.underline();
    const bool strike = format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : fallback.strikeOut();
    WriteSwitch("\\i", italic, Written.Italic, "\\i0");
    WriteSwitch("\\ul", underline, Written.Underline, "\\ulnone");
    WriteSwitch("\\strike", strike, Written.Strike, "\\strike0");
    // The space ends the last word and is not text; without a word before it, it would show as a
    // blank.
    if (Out.size() != before)
        Out += ' ';
}

void RtfComposer::WriteSwitch(const char* word, bool on, int& written, const char* off) {
    if (written == int(on))
        return;
    written = int(on);
    Out += on ? word : off;
}

void RtfComposer::WriteText(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            Out += '\\';
            Out += char(u);
        } else if (u == '\t') {
            // The space belongs to the control word and is swallowed by readers; the symbols
            // below, such as \~, need none.
            Out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            Out += "\\line ";
        } else if (u == QChar::Nbsp) {
            Out += "\\~";
        } else if (u == QChar::SoftHyphen) {
            Out += "\\-";
        } else if (u == u'\u2011') {
            Out += "\\_";
        } else if (u < 0x20 || u == 0x7F || u == QChar::ObjectReplacementCharacter || u == 0xFDD0 || u == 0xFDD1) {
            continue; // control characters, embedded objects and frames carry no text
        } else if (u < 0x80) {
            // A real question mark leaves here, so "?" from the encoder in the next test can only
            // mean that Windows-1252 lacks the character.
            Out += char(u);
        } else if (const QByteArray b = EncodeWin1252(QString(c)); b != "?") {
            Out += "\\'" + b.toHex();
        } else {
            // The parameter is a signed 16-bit number, so units from 0x8000 up are written as
            // negative ones.
            Out += "\\u" + QByteArray::number(static_cast<int16_t>(u)) + '?';
        }
    }
}

// The first name of the family list wins, then the single-name property, then the document's
// default.
QString RtfComposer::FamilyOf(const QTextCharFormat& format) const {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return FaceName(families.first());
    if (format.hasProperty(QTextFormat::FontFamily))
        return FaceName(format.stringProperty(QTextFormat::FontFamily));
    return DefaultFamily();
}

// Without a font database (no GUI application) Qt's default font has no name.
QString RtfComposer::DefaultFamily() const {
    const QString family = FaceName(Doc.defaultFont().family());
    return family.isEmpty() ? QStringLiteral("Arial") : family;
}

// 10.5 points give 21. A default font sized in pixels reports -1 points and counts as 12; the
// clamp keeps sizes within 1 to 1638 points.
int RtfComposer::HalfPointsOf(const QTextCharFormat& format) const {
    qreal points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                  : Doc.defaultFont().pointSizeF();
    if (points <= 0)
        points = 12;
    return std::clamp(static_cast<int>(std::lround(points * 2)), 2, 3276);
}

int RtfComposer::ColourOf(const QTextCharFormat& format) const {
    if (format.foreground().style() == Qt::NoBrush)
        return 0;
    // A found colour at position 0 gives 1, leaving 0 for text without a colour of its own.
    return static_cast<int>(Colours.indexOf(format.foreground().color().rgb())) + 1;
}

} // namespace

QByteArray WriteRtf(const QTextDocument& doc) { return RtfComposer(doc).Compose(); }

// Cuts only when the name ends in ']' and something stands before " [", so a name is never
// emptied.
QString FaceName(const QString& family) {
    const qsizetype bracket = family.lastIndexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(u']') ? family.left(bracket) : family;
}

} // namespace merlow::richtext
