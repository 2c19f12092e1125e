/*
 * Supplies two fixtures made in opposite ways: one is raw RTF bytes for a reader to parse, the
 * other a document built directly through a QTextCursor, with no RTF involved. BuildRichDocument
 * works from top to bottom with one cursor, and each insertBlock opens the paragraph that the
 * following calls fill. It formats the block already there for its title, so it expects an empty
 * document.
 */
#include "tests/richtext/RtfSamples.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

// The colour table opens with an empty entry, so its colours count from 1: \cf2 is 0,135,0 and
// \cf8 is 0,0,90, while \cf0 is the default. Sizes are in half points, so \fs26 is 13 points.
const QByteArray kSummaryExcerpt =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2057{\\fonttbl{\\f0\\fnil\\fcharset0 Ariel;}{\\f1\\fnil\\fcharset0 Courier New;}}\r\n"
    "{\\colortbl ;\r\n\\red210\\green0\\blue0;\r\n\\red0\\green135\\blue0;\r\n\\red0\\green0\\blue195;\r\n"
    "\\red0\\green120\\blue120;\r\n\\red150\\green75\\blue30;\r\n\\red180\\green0\\blue135;\r\n"
    "\\red0\\green150\\blue75;\r\n\\red0\\green0\\blue90;\r\n\\red0\\green0\\blue0;\r\n}\r\n"
    "\\viewkind4\\uc1\\pard\\f0 \r\n"
    "\\cf0 \\fs26 \\b MERLOW calibration summary\\b0\r\n"
    "\\fs22      23/12/2004\\fs18 \\par \\par\r\n"
    "\\cf8 LED display scaling - this determines LED display ADC levels.\\par \\tab Forward watts per LED  =  \\b 12.5\\b0 \\par \r\n"
    "\\cf8 \\fs22 \\b LED display ADC output switching levels\\fs18 \\b0 \\par \\par \r\n"
    "\\pard\\tx800 \\li800 \\fi-720 \\b \\cf2 LED\\tab \\tab \\cf3 fwd\\b0 \r\n\\par \\par\r\n"
    "\\cf2 1   \\tab \\tab \\cf3 20\\par \r\n"
    "\\par }\r\n";

namespace {

// Without a valid colour the foreground stays unset, which DescribeChar tells apart from an
// explicit black.
QTextCharFormat Format(const QString& family, qreal points, QColor colour = {}) {
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    if (colour.isValid())
        f.setForeground(colour);
    return f;
}

// Lengths are in pixels, and first is relative to left: left 40 with first -16 starts the first
// line at 24.
QTextBlockFormat Paragraph(Qt::Alignment align, qreal left = 0, qreal right = 0, qreal first = 0) {
    QTextBlockFormat f;
    f.setAlignment(align);
    f.setLeftMargin(left);
    f.setRightMargin(right);
    f.setTextIndent(first);
    return f;
}

} // namespace

void BuildRichDocument(QTextDocument& doc) {
    QTextCursor c(&doc);
    c.setBlockFormat(Paragraph(Qt::AlignHCenter));
    QTextCharFormat title = Format("Liberation Sans", 16, QColor(210, 0, 0));
    title.setFontWeight(QFont::Bold);
    c.insertText("Calibration report", title);

    c.insertBlock(Paragraph(Qt::AlignLeft, 40, 20, -16));
    c.insertText("Plain ", Format("Liberation Serif", 11));
    QTextCharFormat styled = Format("Liberation Serif", 11, QColor(0, 0, 195));
    styled.setFontItalic(true);
    c.insertText("italic blue ", styled);
    // The same format object goes on, so this run keeps the blue and the font while italic gives
    // way to underline.
    styled.setFontUnderline(true);
    styled.setFontItalic(false);
    c.insertText("underlined", styled);
    QTextCharFormat struck = Format("Liberation Mono", 9.5);
    struck.setFontStrikeOut(true);
    c.insertText(" struck", struck);

    QTextBlockFormat tabs = Paragraph(Qt::AlignRight);
    tabs.setTabPositions({QTextOption::Tab(48, QTextOption::LeftTab), QTextOption::Tab(120, QTextOption::RightTab)});
    c.insertBlock(tabs);
    // U+2028 breaks the line but not the paragraph, so all of this stays in one block. The emoji
    // takes two UTF-16 units.
    c.insertText(QString::fromUtf16(u"a\tb\tcafé € Ж 😊 {x} \\y\u2028next\u00a0line"), Format("Liberation Sans", 9));

    c.insertBlock(Paragraph(Qt::AlignJustify));
    c.insertText("justified", Format("Liberation Sans", 9));
    c.insertBlock(Paragraph(Qt::AlignLeft));
    QTextList* bullets = c.createList(QTextListFormat::ListDisc);
    c.insertText("first bullet", Format("Liberation Sans", 9));
    // With no format given, the new block copies the current one, list membership included, so
    // both bullets belong to one list.
    c.insertBlock();
    c.insertText("second bullet", Format("Liberation Sans", 9, QColor(0, 135, 0)));
    // A fresh block format carries no list, so this paragraph leaves the bullets before createList
    // starts a second list. The last paragraph gets out of the numbers in the same way.
    c.insertBlock(Paragraph(Qt::AlignLeft, 60));
    c.createList(QTextListFormat::ListDecimal);
    c.insertText("numbered", Format("Liberation Sans", 9));
    c.insertBlock(Paragraph(Qt::AlignLeft));
    c.insertText("after the lists", Format("Liberation Sans", 9));
    Q_UNUSED(bullets);
}
