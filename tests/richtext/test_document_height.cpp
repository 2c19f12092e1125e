// The height bound that spares the editor a layout of documents too tall to
// show: it must never exceed the laid-out height, or a showable file would
// be refused.

#include "richtext/DocumentHeight.h"
#include "richtext/RtfReader.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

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
