// The height bound that spares the editor a layout of documents too tall to
// show: it must never exceed the laid-out height, or a showable file would
// be refused.

#include "richtext/DocumentHeight.h"
#include "richtext/RtfReader.h"

#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace merlow::richtext;

TEST(DocumentHeight, TheBoundNeverExceedsTheLaidOutHeight) {
    const struct {
        const char* name;
        QByteArray rtf;
    } cases[] = {
        {"empty paragraphs", "{\\rtf1 " + QByteArray("\\par ").repeated(300) + "}"},
        {"fonts and sizes", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                            "\\f0\\fs16 small\\par\\f1\\fs48 large\\par\\fs8 tiny\\par\\f0\\fs72 huge\\par}"},
        {"wrapped lines", "{\\rtf1 " + QByteArray("word ").repeated(2000) + "\\par}"},
        {"bullets", "{\\rtf1{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}" + QByteArray("item\\par ").repeated(200) + "}"},
        {"mixed in one paragraph", "{\\rtf1\\fs12 a{\\fs60 B}c\\par}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ReadRtf(c.rtf, doc);
        const std::optional<qreal> bound = HeightAtLeast(doc);
        ASSERT_TRUE(bound.has_value());
        doc.setTextWidth(300);
        EXPECT_LE(*bound, doc.size().height());
        EXPECT_GT(*bound, 0);
    }
}

TEST(DocumentHeight, NoBoundWhereParagraphsStandSideBySide) {
    QTextDocument doc;
    QTextCursor(&doc).insertTable(1, 40);
    EXPECT_FALSE(HeightAtLeast(doc).has_value()) << "a row of 40 cells is one line tall";
}

// Far beyond the limit, the answer comes from the bound; near it, from the
// layout, both ways.
TEST(DocumentHeight, TallerThanAgreesWithTheLayout) {
    QTextDocument doc;
    ReadRtf("{\\rtf1 " + QByteArray("\\par ").repeated(1000) + "}", doc);
    QTextDocument laidOut;
    ReadRtf("{\\rtf1 " + QByteArray("\\par ").repeated(1000) + "}", laidOut);
    laidOut.setTextWidth(400);
    const qreal height = laidOut.size().height();
    EXPECT_TRUE(TallerThan(doc, 400, height / 2));
    EXPECT_TRUE(TallerThan(doc, 400, height - 1));
    EXPECT_FALSE(TallerThan(doc, 400, height + 1));
}

// Reading alone must reach the very bound the built document has, on both
// sides of a limit: a file is refused unbuilt exactly where the editor would
// refuse it built. Every cut to a length is tried, since cutting may empty
// or merge the last paragraphs.
TEST(DocumentHeight, ReadingAloneFindsTheBoundOfTheBuiltDocument) {
    QByteArray numbered = "{\\rtf1{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}";
    // A number written out takes the format of the text last read, which
    // need not be the paragraph's first.
    const char* const items[] = {"{\\fs60 big} small\\par ", "small {\\fs60 big}\\par ", "x\\par "};
    for (int i = 0; i < 67; ++i) // the last three past the list's first piece
        numbered += items[i % 3];
    const struct {
        const char* name;
        QByteArray rtf;
    } cases[] = {
        {"one paragraph", "{\\rtf1 x}"},
        {"empty paragraphs in their sizes", "{\\rtf1\\fs60\\par\\fs10\\par\\fs40 a\\par\\fs8\\par}"},
        {"fonts and sizes, the last paragraph unended",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}\\f0\\fs16 small\\par\\f1\\fs48 large"
         "{\\fs8 tiny}\\par\\fs8 {\\fs72\\b huge}\\par\\f0\\fs30 end}"},
        {"bullets past one list", "{\\rtf1{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}" +
                                      QByteArray("{\\fs50 a}\\fs20 item\\par ").repeated(20) + "}"},
        {"numbers written out, the last item unended", numbered + "{\\fs90 last}}"},
        {"numbers written out, ended", numbered + "}"},
    };
    for (const auto& c : cases) {
        QTextDocument whole;
        ReadRtf(c.rtf, whole);
        for (int maxLength = 0; maxLength <= whole.characterCount() + 1; ++maxLength) {
            SCOPED_TRACE(testing::Message() << c.name << " in " << maxLength);
            RtfReadOptions options;
            options.MaxLength = maxLength;
            QTextDocument built;
            const RtfRead read = ReadRtf(c.rtf, built, options);
            const qreal bound = HeightAtLeast(built).value();
            for (const qreal limit : {bound, std::nextafter(bound, 0.0), bound / 2}) {
                options.MaxHeight = limit;
                QTextDocument doc;
                doc.setPlainText("before");
                if (limit == bound) {
                    EXPECT_EQ(ReadRtf(c.rtf, doc, options), read);
                    EXPECT_EQ(doc.toPlainText(), built.toPlainText());
                } else {
                    EXPECT_EQ(ReadRtf(c.rtf, doc, options), RtfRead::TooTall) << "limit " << limit;
                    EXPECT_TRUE(doc.isEmpty());
                    EXPECT_FALSE(doc.isModified());
                }
            }
        }
    }
}

// A paragraph limit counts the breaks that the document keeps: those cut
// off by the length limit do not count. Past it, the document holds the
// limit's paragraphs.
TEST(DocumentHeight, ParagraphLimitCountsTheBreaksKept) {
    const QByteArray rtf = "{\\rtf1 " + QByteArray("ab\\par ").repeated(10) + "}";
    const struct {
        int maxParagraphs, maxLength;
        RtfRead read;
        int paragraphs; // those the document holds
    } cases[] = {
        {10, INT_MAX, RtfRead::CutAtParagraphs, 10}, {11, INT_MAX, RtfRead::Whole, 10},
        {1, INT_MAX, RtfRead::CutAtParagraphs, 1},   {4, 9, RtfRead::Cut, 4}, // 9 characters: three breaks kept
        {3, 9, RtfRead::CutAtParagraphs, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxParagraphs << " paragraphs, " << c.maxLength << " characters");
        RtfReadOptions options;
        options.MaxParagraphs = c.maxParagraphs;
        options.MaxLength = c.maxLength;
        QTextDocument doc;
        EXPECT_EQ(ReadRtf(rtf, doc, options), c.read);
        EXPECT_EQ(doc.toPlainText(), QStringList(c.paragraphs, "ab").join('\n').left(c.maxLength));
        EXPECT_FALSE(doc.isModified());
    }
}

// Laid out in steps, with a pulse between them, the answer is the one a
// whole layout gives.
TEST(DocumentHeight, TallerThanInStepsAgreesWithTheWholeLayout) {
    const QByteArray rtf = "{\\rtf1 " + QByteArray("a line of words\\par ").repeated(10000) + "}";
    QTextDocument laidOut;
    ReadRtf(rtf, laidOut);
    laidOut.setTextWidth(400);
    const qreal height = laidOut.size().height();
    for (const qreal limit : {height / 3, height - 1, height + 1}) {
        SCOPED_TRACE(limit);
        QTextDocument doc;
        ReadRtf(rtf, doc);
        EXPECT_EQ(TallerThan(doc, 400, limit, [] {}), height > limit);
    }
}
