// Files that are not RTF: UTF-8 when valid, else Windows-1252.
#include "richtext/PlainTextLoad.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::richtext;

namespace {

// The choice of encoding holds for the whole input: one broken sequence at the end makes the valid
// one before it read as Windows-1252 too, two characters in place of é. A leading byte order mark
// is dropped, and CR LF, CR and LF each become one break.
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

// Starts from a filled document, so that leftover text would show. The RTF-like braces must stay
// literal.
TEST(PlainTextLoad, FillsTheDocumentUnmodified) {
    QTextDocument doc;
    doc.setHtml("<b>old</b>");
    LoadPlainText("one\r\ntwo {\\rtf1}", doc);
    EXPECT_EQ(doc.blockCount(), 2);
    EXPECT_EQ(doc.toPlainText(), "one\ntwo {\\rtf1}");
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isUndoAvailable());
}

// The limit counts decoded characters, not bytes: abc, CR LF, def is 8 bytes but 7 characters, so
// it fits in 7 and loses its last letter at 6.
TEST(PlainTextLoad, HoldsTheDocumentToItsLength) {
    const struct {
        QByteArray bytes;
        int maxLength;
        QString text;
        bool whole;
    } cases[] = {
        {"abc\r\ndef", 7, "abc\ndef", true},
        {"abc\r\ndef", 6, "abc\nde", false},
        {"\xef\xbb\xbf" "abc", 3, "abc", true}, // the mark is no character
        {"\n\n\n\n", 2, "\n\n", false},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        EXPECT_EQ(LoadPlainText(c.bytes, doc, c.maxLength), c.whole) << c.bytes.constData();
        EXPECT_EQ(doc.toPlainText(), c.text);
        // Qt counts one final paragraph separator even in an empty document, hence the 1 taken
        // off.
        EXPECT_EQ(doc.characterCount() - 1, c.text.size());
        EXPECT_FALSE(doc.isModified());
    }
}

} // namespace
