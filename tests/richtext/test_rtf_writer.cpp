// A document into RTF and back through our reader.
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "tests/richtext/RtfDocText.h"
#include "tests/richtext/RtfSamples.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::richtext;

namespace {

TEST(RtfWriter, WritesSevenBitTextWithEscapes) {
    QTextDocument doc;
    QTextCursor(&doc).insertText(QString::fromUtf16(u"a\\b{c}d\té€Ж😊\u2028e\u00a0f"));
    const QByteArray rtf = WriteRtf(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    EXPECT_TRUE(rtf.contains(R"(a\\b\{c\}d\tab \'e9\'80\u1046?\u-10179?\u-8694?\line e\~f)")) << rtf.constData();
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; }));
}

TEST(RtfWriter, RoundTripKeepsTextAndFormats) {
    QTextDocument original;
    BuildRichDocument(original);
    const QByteArray rtf = WriteRtf(original);
    QTextDocument back;
    ReadRtf(rtf, back);
    EXPECT_EQ(DescribeDocument(back), DescribeDocument(original)) << rtf.constData();
    // And the form settles: writing what was read gives the same bytes.
    EXPECT_EQ(WriteRtf(back), rtf);
}

TEST(RtfWriter, RoundTripOfTheSummaryForm) {
    QTextDocument summary;
    ReadRtf(kSummaryExcerpt, summary);
    QTextDocument back;
    ReadRtf(WriteRtf(summary), back);
    // Compares descriptions, not bytes: the writer need not repeat the excerpt's own wording.
    EXPECT_EQ(DescribeDocument(back), DescribeDocument(summary));
}

TEST(RtfWriter, EmptyAndTrailingEmptyParagraphsSurvive) {
    // The reader takes "x\par" as the single paragraph "x", so an empty paragraph at the end needs
    // a mark of its own to survive.
    for (const QString& text : {QString(), QString("x\n"), QString("\n\nx\n\n")}) {
        QTextDocument doc;
        doc.setPlainText(text);
        QTextDocument back;
        ReadRtf(WriteRtf(doc), back);
        EXPECT_EQ(back.toPlainText(), text);
    }
}

TEST(RtfWriter, FontsByFaceNameAndDefaultsForTextWithoutItsOwn) {
    QTextDocument doc;
    QFont fallback(QStringLiteral("Liberation Serif [1ASC]"));
    fallback.setItalic(true);
    doc.setDefaultFont(fallback);
    QTextCharFormat own;
    own.setFontFamilies({QStringLiteral("Nimbus Sans [urw]")});
    // Italic is switched off explicitly because the document's default font is italic; the second
    // run sets nothing and takes that default.
    own.setFontItalic(false);
    QTextCursor cursor(&doc);
    cursor.insertText("own", own);
    cursor.insertText(" default", QTextCharFormat());
    const QByteArray rtf = WriteRtf(doc);
    EXPECT_FALSE(rtf.contains('[')) << rtf.constData();
    QTextDocument back;
    ReadRtf(rtf, back);
    // The new document does not have the first one's default font, so the italic and the family of
    // " default" must come from the RTF itself.
    EXPECT_EQ(DescribeDocument(back), QStringList{R"("own"{Nimbus Sans} " default"{i Liberation Serif})"})
        << rtf.constData();
}

} // namespace
