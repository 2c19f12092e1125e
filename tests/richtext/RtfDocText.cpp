/*
 * Turns a QTextDocument into strings by which two documents can be compared. DescribeDocument
 * walks the blocks in order, starts each line with the codes from DescribeParagraph, then walks
 * the block's fragments and joins neighbours for which DescribeChar gives the same string. The one
 * state that outlives a paragraph is the collection of lists met so far, from which each list gets
 * its number. A format that these helpers do not read leaves no trace in the lines.
 */
#include "tests/richtext/RtfDocText.h"

#include "richtext/internal/RtfUnits.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

using merlow::richtext::PixelsToTwips;

namespace {

QString DescribeChar(const QTextCharFormat& f) {
    QStringList parts;
    if (f.fontWeight() > QFont::Medium)
        parts << "b";
    if (f.fontItalic())
        parts << "i";
    if (f.fontUnderline())
        parts << "u";
    if (f.fontStrikeOut())
        parts << "s";
    // Qt returns 0 for a size that was never set, so without the property test such text would
    // read as 0pt.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() != 12)
        parts << QString::number(f.fontPointSize()) + "pt";
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        parts << families.first();
    if (f.foreground().style() != Qt::NoBrush)
        parts << f.foreground().color().name();
    return parts.join(' ');
}

QString DescribeParagraph(const QTextBlock& block, QList<const QTextList*>& lists) {
    const QTextBlockFormat f = block.blockFormat();
    QStringList parts;
    switch (f.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter: parts << "qc"; break;
    case Qt::AlignRight: parts << "qr"; break;
    case Qt::AlignJustify: parts << "qj"; break;
    default: break;
    }
    const QTextList* list = block.textList();
    const int steps = list ? list->format().indent() : 0;
    // A list's indent is stored apart from the block's margin, so the two are added: margin 60 in
    // a list of indent 1, at Qt's default indent width of 40, gives 100 pixels.
    const std::pair<QString, qreal> lengths[] = {{"li", f.leftMargin() + steps * block.document()->indentWidth()},
                                                 {"ri", f.rightMargin()}, {"fi", f.textIndent()},
                                                 {"sb", f.topMargin()}, {"sa", f.bottomMargin()}};
    // Tested after conversion, so a length that comes to 0 twips is left out just like a zero.
    for (const auto& [name, pixels] : lengths)
        if (PixelsToTwips(pixels) != 0)
            parts << name + QString::number(PixelsToTwips(pixels));
    for (const QTextOption::Tab& tab : f.tabPositions()) {
        const char* kind = tab.type == QTextOption::RightTab      ? "tr"
                           : tab.type == QTextOption::CenterTab    ? "tc"
                           : tab.type == QTextOption::DelimiterTab ? "td"
                                                                   : "tx";
        parts << kind + QString::number(PixelsToTwips(tab.position));
    }
    if (list) {
        if (!lists.contains(list))
            lists << list;
        const bool numbered = list->format().style() == QTextListFormat::ListDecimal;
        // Numbered by first appearance: items of one list share a number, and a second list gets 2
        // even if its style is the same.
        parts << QString(numbered ? "decimal@" : "disc@") + QString::number(lists.indexOf(list) + 1);
    }
    return parts.join(' ');
}

} // namespace

QStringList DescribeDocument(const QTextDocument& doc) {
    QStringList lines;
    QList<const QTextList*> lists;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString line = DescribeParagraph(block, lists);
        QString runText, runFormat;
        auto endRun = [&] {
            if (runText.isEmpty())
                return;
            line += (line.isEmpty() ? "\"" : " \"") + runText + "\"" + (runFormat.isEmpty() ? "" : "{" + runFormat + "}");
            runText.clear();
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString format = DescribeChar(it.fragment().charFormat());
            // Must come before runFormat changes, so that the pending text is written with its own
            // format. At the first fragment nothing is pending and endRun returns at once.
            if (format != runFormat)
                endRun();
            runFormat = format;
            runText += it.fragment().text();
        }
        // The last run has no change of format after it to end it.
        endRun();
        lines << line;
    }
    return lines;
}
