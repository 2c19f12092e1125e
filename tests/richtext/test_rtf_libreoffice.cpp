// LibreOffice as the outside reader and writer: RTF it writes loads into our
// reader, and RTF our writer makes comes out of it with its formatting.
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "tests/richtext/RtfSamples.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::richtext;

namespace {

// Fixture for both directions. Google Test builds a new one for each test, so the input, the
// output and the LibreOffice profile all sit in a temporary folder that goes away with that test.
class LibreOffice : public testing::Test {
protected:
    // Converts one file with a private profile; returns the converted bytes.
    QByteArray Convert(const QString& name, const QByteArray& content, const QString& filter,
                       const QString& extension) {
        // A missing soffice fails the test and does not skip it. The checks here are EXPECTs, so
        // the method runs on to its end, and a conversion that leaves no output file returns empty
        // bytes.
        const QString soffice = QStandardPaths::findExecutable("soffice");
        EXPECT_FALSE(soffice.isEmpty()) << "libreoffice-writer-nogui is not installed (scripts/install-deps.sh)";
        const QString input = Dir.filePath(name);
        QFile file(input);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        // Closing flushes Qt's write buffer, so soffice finds the whole content on disk.
        file.close();
        QProcess process;
        // UserInstallation takes a URL, not a path. A profile of its own keeps the run apart from
        // the user's settings and from a LibreOffice that is already open, which would otherwise
        // take over the request.
        process.start(soffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(Dir.filePath("profile")).toString(),
                                "--headless", "--convert-to", filter, "--outdir", Dir.filePath("out"), input});
        EXPECT_TRUE(process.waitForFinished(180'000)) << "soffice did not finish";
        // soffice names its output after the input with the last suffix exchanged: ours.rtf
        // converted to html becomes out/ours.html.
        QFile output(Dir.filePath("out/" + QFileInfo(name).completeBaseName() + "." + extension));
        EXPECT_TRUE(output.open(QIODevice::ReadOnly)) << process.readAllStandardError().constData();
        return output.readAll();
    }

    QTemporaryDir Dir;
};

// The first fragment whose text contains the given text.
QTextFragment FindFragment(const QTextDocument& doc, const QString& text) {
    // A match has to lie within one fragment, so text that spans a change of format is not found.
    // Search for words that carry a single format.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment();
    ADD_FAILURE() << "no text " << text.toStdString();
    return {};
}

// Searches the whole paragraph text, across changes of format. When nothing matches, the failure
// is recorded and an invalid block comes back, so the caller's later checks still run.
QTextBlock FindBlock(const QTextDocument& doc, const QString& text) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        if (block.text().contains(text))
            return block;
    ADD_FAILURE() << "no paragraph " << text.toStdString();
    return {};
}

TEST_F(LibreOffice, ItsRtfLoadsWithTextAndFormats) {
    const QByteArray html = R"(<html><head><meta charset="utf-8"></head><body>
<p style="text-align:center"><b>Bold</b> <i>italic</i> <u>under</u> <span style="color:#d20000">red</span>
<span style="font-size:18pt">big</span> caf&eacute; &euro;</p>
<p style="margin-left:1in; margin-right:0.5in; text-indent:-0.25in; text-align:right">Indented</p>
<ul><li>first bullet</li><li>second bullet</li></ul>
</body></html>)";
    const QByteArray rtf = Convert("formatted.html", html, "rtf:Rich Text Format", "rtf");
    ASSERT_TRUE(IsRtf(rtf));
    QTextDocument doc;
    ReadRtf(rtf, doc);

    const QTextBlock first = FindBlock(doc, "Bold");
    // The line break in the HTML source between "red" and "big" collapses to one space, and the
    // entities arrive as characters.
    EXPECT_EQ(first.text(), QString::fromUtf16(u"Bold italic under red big café €"));
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_GT(FindFragment(doc, "Bold").charFormat().fontWeight(), QFont::Medium);
    EXPECT_TRUE(FindFragment(doc, "italic").charFormat().fontItalic());
    EXPECT_TRUE(FindFragment(doc, "under").charFormat().fontUnderline());
    EXPECT_EQ(FindFragment(doc, "red").charFormat().foreground().color(), QColor(210, 0, 0));
    EXPECT_EQ(FindFragment(doc, "big").charFormat().fontPointSize(), 18);
    EXPECT_EQ(FindFragment(doc, "italic").charFormat().fontPointSize(), 12);
    // "under" comes after the bold word, so a normal weight shows that bold ended where it should.
    EXPECT_EQ(FindFragment(doc, "under").charFormat().fontWeight(), QFont::Normal);

    const QTextBlockFormat indented = FindBlock(doc, "Indented").blockFormat();
    EXPECT_EQ(indented.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(indented.leftMargin(), 96);  // 1 inch
    EXPECT_EQ(indented.rightMargin(), 48); // half an inch
    // A quarter inch is 24 pixels at 96 to the inch; it is negative because the first line starts
    // left of the others.
    EXPECT_EQ(indented.textIndent(), -24);

    const QTextBlock bullet1 = FindBlock(doc, "first bullet"), bullet2 = FindBlock(doc, "second bullet");
    ASSERT_NE(bullet1.textList(), nullptr);
    // The same pointer means both items belong to one list, not to two lists of one item each.
    EXPECT_EQ(bullet1.textList(), bullet2.textList());
    EXPECT_EQ(bullet1.textList()->format().style(), QTextListFormat::ListDisc);
    // RTF can also carry the bullet as written-out text for readers without lists; none of it may
    // stay in the paragraph.
    EXPECT_EQ(bullet1.text(), "first bullet");
    EXPECT_EQ(first.textList(), nullptr);
}

TEST_F(LibreOffice, ReadsOurRtfWithItsFormatting) {
    QTextDocument ours;
    BuildRichDocument(ours);
    const QByteArray html = Convert("ours.rtf", WriteRtf(ours), "html", "html");
    // Qt's HTML import reads LibreOffice's page back independently of our code.
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(html));

    const QTextBlock title = FindBlock(doc, "Calibration report");
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat titleFormat = FindFragment(doc, "Calibration report").charFormat();
    EXPECT_GT(titleFormat.fontWeight(), QFont::Medium);
    EXPECT_EQ(titleFormat.foreground().color(), QColor(210, 0, 0));
    EXPECT_LE(FindFragment(doc, "Plain").charFormat().fontWeight(), QFont::Medium);
    EXPECT_TRUE(FindFragment(doc, "italic blue").charFormat().fontItalic());
    EXPECT_EQ(FindFragment(doc, "italic blue").charFormat().foreground().color(), QColor(0, 0, 195));
    EXPECT_TRUE(FindFragment(doc, "underlined").charFormat().fontUnderline());
    EXPECT_EQ(FindFragment(doc, "second bullet").charFormat().foreground().color(), QColor(0, 135, 0));
    // The short search text finds the paragraph even when another character was lost, so the loss
    // shows in the longer comparison: an accent, Cyrillic, a surrogate pair, and RTF's own braces
    // and backslash.
    EXPECT_TRUE(FindBlock(doc, "{x}").text().contains(QString::fromUtf16(u"café € Ж 😊 {x} \\y")));
    EXPECT_EQ(FindBlock(doc, "justified").blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);

    const QTextBlock bullet = FindBlock(doc, "first bullet");
    ASSERT_NE(bullet.textList(), nullptr);
    EXPECT_EQ(bullet.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(FindBlock(doc, "second bullet").textList(), bullet.textList());
    // ASSERT ends the test here, before the next line would follow a null list.
    ASSERT_NE(FindBlock(doc, "numbered").textList(), nullptr);
    EXPECT_EQ(FindBlock(doc, "numbered").textList()->format().style(), QTextListFormat::ListDecimal);
}

} // namespace
