// A document held to a number of characters, however the text arrives.
#include "richtext/TextLengthLimit.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::richtext;

namespace {

TEST(TextLengthLimit, CutsWhatGoesOverFromTheEndOfTheAddedText) {
    const struct {
        const char* before;
        int at;
        const char* added;
        const char* after;
    } cases[] = {
        {"", 0, "0123456789", "0123456789"},  // exactly full
        {"", 0, "0123456789AB", "0123456789"}, // a paste longer than the room
        {"abcdefgh", 4, "XYZ", "abcdXYefgh"},  // inserted inside: its own end is cut
        {"abcdefghij", 10, "k", "abcdefghij"}, // typing when full adds nothing
        {"abcde", 5, "1\n2\n3\n", "abcde1\n2\n3"}, // paragraph breaks count
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        doc.setPlainText(c.before);
        TextLengthLimit limit(&doc, 10);
        QTextCursor cursor(&doc);
        cursor.setPosition(c.at);
        cursor.insertText(c.added);
        EXPECT_EQ(doc.toPlainText(), c.after) << c.before << " + " << c.added;
        EXPECT_LE(TextLengthLimit::TextLength(doc), 10);
    }
}

TEST(TextLengthLimit, UndoAndRedoStepThroughTheCut) {
    QTextDocument doc;
    doc.setPlainText("abc");
    TextLengthLimit limit(&doc, 5);
    QTextCursor(&doc).insertText("0123456");
    EXPECT_EQ(doc.toPlainText(), "01abc");
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), "0123456abc");
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), "abc");
    doc.redo();
    doc.redo();
    EXPECT_EQ(doc.toPlainText(), "01abc");
    QTextCursor(&doc).insertText("x"); // a new edit is held to the limit again
    EXPECT_EQ(doc.toPlainText(), "01abc");
}

} // namespace
