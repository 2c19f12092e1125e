// Files that are not RTF: UTF-8 when valid, else Windows-1252.
#include "summary/UPlainTextLoad.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace merlow;

namespace {

// One invalid byte switches the whole text to Windows-1252. In the fifth case the last C3 has no
// byte after it, so the valid pair C3 A9 earlier on also comes out as two characters.
TEST(PlainTextLoad, DecodesUtf8ElseWindows1252) {
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain ascii", "plain ascii"},
        {"caf\xc3\xa9 \xe2\x82\xac", QString::fromUtf16(u"café €")},
        {"\xef\xbb\xbfwith mark", "with mark"},
        {"caf\xe9 \x80 \x96", QString::fromUtf16(u"café € –")},
        {"valid \xc3\xa9 then broken \xc3", QString::fromUtf16(u"valid Ã© then broken Ã")},
        {"a\r\nb\rc\nd", "a\nb\nc\nd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodePlainText(c.bytes), c.text) << c.bytes.constData();
}

TEST(PlainTextLoad, FillsTheDocumentUnmodified) {
    QTextDocument doc;
    doc.setHtml("<b>old</b>");
    // Replaces the old content, and the RTF-like braces stay ordinary text.
    LoadPlainText("one\r\ntwo {\\rtf1}", doc);
    EXPECT_EQ(doc.blockCount(), 2);
    EXPECT_EQ(doc.toPlainText(), "one\ntwo {\\rtf1}");
    // Loading counts neither as an edit nor as an undo step.
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isUndoAvailable());
}

} // namespace
