// RTF snippets into a document: text, character and paragraph formats, and
// input that tries to break the reader.
#include "richtext/RtfReader.h"
#include "tests/richtext/RtfDocText.h"
#include "tests/richtext/RtfSamples.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextOption>

#include <gtest/gtest.h>

#include <random>

using namespace merlow;
using namespace merlow::richtext;

namespace {

// Reads with the default options into a new document and describes the result, one string for each
// paragraph.
QStringList Read(const QByteArray& rtf) {
    QTextDocument doc;
    ReadRtf(rtf, doc);
    return DescribeDocument(doc);
}

// One table row: the name becomes part of the test's name, and the expected list has one entry for
// each paragraph. The RTF is a C string, so a row cannot hold a null byte; the hostile input test
// builds such input with an explicit size.
struct Snippet {
    const char* name;
    const char* rtf;
    QStringList expected;
};

const Snippet kSnippets[] = {
    {"PlainText", R"({\rtf1 Hello})", {R"("Hello")"}},
    {"StylesAndTheirZeroForms", R"({\rtf1 \b B\b0 \i I\i0 \ul U\ulnone \ul V\ul0 \strike S\strike0 n})",
     {R"("B"{b} "I"{i} "UV"{u} "S"{s} "n")"}},
    {"GroupsRestoreTheirState", R"({\rtf1 a{\b b{\i c}d}e})", {R"("a" "b"{b} "c"{b i} "d"{b} "e")"}},
    {"PlainResetsCharacterFormat", R"({\rtf1 \b\i\fs40 x\plain y})", {R"("x"{b i 20pt} "y")"}},
    {"FontTableAndSizes",
     R"({\rtf1\deff1{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}}a\f0\fs18 b\f7 c})",
     {R"("a"{Times New Roman} "b"{9pt Arial} "c"{9pt})"}},
    {"FontTableWithoutGroups", R"({\rtf1{\fonttbl\f0\fnil Courier New;\f1 Ariel;}\f1 x})", {R"("x"{Ariel})"}},
    {"ColourTable", R"({\rtf1{\colortbl ;\red210\green0\blue0;\red0\green0\blue195;}\cf1 r\cf2 b\cf0 a\cf9 z})",
     {R"("r"{#d20000} "b"{#0000c3} "az")"}},
    {"Alignment", R"({\rtf1\qc c\par\pard\qr r\par\qj j\par\pard\ql l\par})",
     {R"(qc "c")", R"(qr "r")", R"(qj "j")", R"("l")"}},
    {"IndentsAndTabStops", R"({\rtf1\pard\tx800 \li800 \fi-720 \ri300 a\tab b\par\pard\tqr\tx2000\tqc\tx1000 c\par})",
     {"li800 ri300 fi-720 tx800 \"a\tb\"", R"(tc1000 tr2000 "c")"}},
    {"SpecialCharacters", R"({\rtf1 a\line b\~c\-d\_e\{\}\\ f\emdash})",
     {QString::fromUtf16(u"\"a\u2028b\u00a0c\u00add\u2011e{}\\ f\u2014\"")}},
    {"HexBytesInWindows1252", R"({\rtf1 caf\'e9 \'80\'41})", {QString::fromUtf16(u"\"café €A\"")}},
    {"HexBytesInTheDocumentCodePage", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0})", {QString::fromUtf16(u"\"Пр\"")}},
    {"HexBytesInTheFontCharset", R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset238 Arial CE;}}\f1\'b9})",
     {QString::fromUtf16(u"\"ą\"{Arial CE}")}},
    {"UnicodeWithFallbackSkipping", R"({\rtf1 \u8364?x\uc2\u8364??y\uc0\u8364 z\uc1\u233\'e9 \u-10179?\u-8694?})",
     {QString::fromUtf16(u"\"€x€y€zé 😊\"")}},
    {"IgnorableAndSkippedDestinations",
     R"({\rtf1{\*\generator Foo;}{\*\unknown {nested} text}{\info{\title T}}{\stylesheet{\s0 Normal;}}a})", {R"("a")"}},
    {"UnknownControlWordsAreSkipped", R"({\rtf1\foo\bar12 a\baz-3 b\zz})", {R"("ab")"}},
    {"BulletsTheOlderWay",
     R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}\pard{\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'b7}}\fi-360\li720 one\par{\pntext\f1\'b7\tab}two\par\pard three\par})",
     {R"(li720 fi-360 disc@1 "one")", R"(li720 fi-360 disc@1 "two")", R"("three")"}},
    {"BulletsAndNumbersOfListTables",
     R"({\rtf1\pard{\listtext\pard\plain \u8226\'95\tab}\ilvl0\ls1 \li709\fi-283 a\par\pard{\listtext\pard\plain 1.\tab}\ls2\li709\fi-283 b\par\pard\ls1\li720 c\par})",
     {R"(li709 fi-283 disc@1 "a")", R"(li709 fi-283 decimal@2 "b")", R"(li720 disc@3 "c")"}},
    {"BulletWithoutRoomGetsTheListIndent", R"({\rtf1{\*\pn\pnlvlblt} x})", {R"(li600 disc@1 " x")"}},
    {"NamedControlCharactersVanish", R"({\rtf1 a\'0a\'00\u10?\u8233?\u65532?\u64976?\'09b})", {"\"a\tb\""}},
    {"BinaryDataIsSteppedOver", R"({\rtf1 a\bin3 {}\b})", {R"("ab")"}},
    {"BackslashLineBreakEndsAParagraph", "{\\rtf1 a\\\nb}", {R"("a")", R"("b")"}},
    {"RawLineBreaksVanishRawTabsStay", "{\\rtf1 a\r\nb\tc}", {"\"ab\tc\""}},
    {"LastParagraphWithoutMarkKeepsItsFormat", R"({\rtf1\qc x})", {R"(qc "x")"}},
    {"EmptyParagraphsStay", R"({\rtf1 x\par\par\par})", {R"("x")", "", ""}},
    {"LastEmptyParagraphKeepsItsFormat", R"({\rtf1\qc x\par\pard\li20\par{\pntext *}\par})",
     {R"(qc "x")", "li20", "li620 disc@1"}},
    {"SpaceBeforeAndAfter", R"({\rtf1\sb120\sa283 x\par})", {R"(sb120 sa283 "x")"}},
    {"TextAfterTheDocumentIsIgnored", R"({\rtf1 a}}} b)", {R"("a")"}},
};

class RtfSnippet : public testing::TestWithParam<Snippet> {};

TEST_P(RtfSnippet, ReadsTextAndFormats) { EXPECT_EQ(Read(GetParam().rtf), GetParam().expected); }

// The generator names each case after its row. Google Test accepts only letters, digits and
// underscores there, and no name twice.
INSTANTIATE_TEST_SUITE_P(Reader, RtfSnippet, testing::ValuesIn(kSnippets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtfReader, ReadsTheSummaryForm) {
    // An entry with a format but no quoted run, such as the last one, is an empty paragraph that
    // still keeps its indents and tab stop.
    const QStringList expected = {
        R"("MERLOW calibration summary"{b 13pt Ariel} "     23/12/2004"{11pt Ariel})",
        "",
        R"("LED display scaling - this determines LED display ADC levels."{9pt Ariel #00005a})",
        "\"\tForward watts per LED  =  \"{9pt Ariel #00005a} \"12.5\"{b 9pt Ariel #00005a}",
        R"("LED display ADC output switching levels"{b 11pt Ariel #00005a})",
        "",
        "li800 fi-720 tx800 \"LED\t\t\"{b 9pt Ariel #008700} \"fwd\"{b 9pt Ariel #0000c3}",
        "li800 fi-720 tx800",
        "li800 fi-720 tx800 \"1   \t\t\"{9pt Ariel #008700} \"20\"{9pt Ariel #0000c3}",
        "li800 fi-720 tx800"};
    EXPECT_EQ(Read(kSummaryExcerpt), expected);
    // Tabs past the paragraph's own stop fall every half inch (48 pixels),
    // as in every RTF reader, so the summary's columns fit the window.
    QTextDocument doc;
    ReadRtf(kSummaryExcerpt, doc);
    EXPECT_DOUBLE_EQ(doc.defaultTextOption().tabStopDistance(), 48.0);
}

QByteArray Repeat(char c, int n) { return QByteArray(n, c); }

TEST(RtfReader, HostileInputEndsCleanly) {
    // The 100,000 groups are never closed. The text inside them must still arrive, with the bold
    // that was set at the deepest level.
    const QByteArray deepOpen = "{\\rtf1 start" + Repeat('{', 100000) + "\\b deep";
    EXPECT_EQ(Read(deepOpen), QStringList{R"("start" "deep"{b})"});
    // Opening and closing braces must be counted exactly, however deep they go. If some openings
    // were dropped, the closings would end the document early and " after" would be lost.
    const QByteArray deepBalanced = "{\\rtf1 " + Repeat('{', 100000) + "x" + Repeat('}', 100000) + " after}";
    EXPECT_EQ(Read(deepBalanced), QStringList{R"("x after")"});
    const QByteArray fiftyDigits = "12345678901234567890123456789012345678901234567890";
    EXPECT_EQ(Read("{\\rtf1 \\fs" + fiftyDigits + " big\\li-" + fiftyDigits + " \\u" + fiftyDigits + " \\uc" +
                   fiftyDigits + " a\\plain b\\par}"),
              QStringList{R"(li-31680 "biga"{1638pt} "b")"});
    // The count is larger than what remains, so the rest of the input is taken as binary data.
    EXPECT_EQ(Read("{\\rtf1 a\\bin" + fiftyDigits + " never read}"), QStringList{R"("a")"});
    // A control word of a million letters is one unknown word. It is skipped whole and must not be
    // taken for \b, so the text stays without bold.
    EXPECT_EQ(Read("{\\rtf1 a\\" + Repeat('b', 1 << 20) + " text}"), QStringList{R"("atext")"});
    // With fewer than two hex digits after \' there is no byte to decode, and what follows stays
    // as text. In the next case the lone backslash at the end adds nothing.
    EXPECT_EQ(Read("{\\rtf1 a\\'4"), QStringList{R"("a4")"});
    EXPECT_EQ(Read("{\\rtf1 a\\'zzb\\"), QStringList{R"("azzb")"});
    EXPECT_EQ(Read("}}}{\\rtf1 a"), QStringList{""});
    // The literal is split after \x7f because a hex escape takes every hex digit that follows, and
    // "c" is one. The explicit size on the next line keeps the embedded null byte and leaves out
    // the terminator.
    const char controls[] = "{\\rtf1 a\0b\x01\x7f" "c}";
    EXPECT_EQ(Read(QByteArray(controls, sizeof controls - 1)), QStringList{R"("abc")"});
}

TEST(RtfReader, EveryTruncationOfADocumentReads) {
    const QByteArray rtf = R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl ;\red1\green2\blue3;}{\*\pn\pnlvlblt{\pntxtb\'b7}})"
                           R"(\pard\qc\li720\tx100 {\pntext\'b7\tab}\cf1\b x\'e9\u8364?\b0\par\pard y\par})";
    // Runs from the empty input up to and including the whole document, so the cut falls once at
    // every byte, also inside control words, hex escapes and the tables.
    for (qsizetype n = 0; n <= rtf.size(); ++n) {
        QTextDocument doc;
        ReadRtf(rtf.first(n), doc);
        // characterCount includes the final paragraph separator, so an empty document already
        // counts 1. Hence n bytes may give at most n characters plus that one.
        EXPECT_LE(doc.characterCount(), n + 1) << n;
    }
}

TEST(RtfReader, RandomJunkEndsCleanly) {
    // Bytes weighted towards what the reader acts on.
    const char alphabet[] = "{}\\\\\\'*;0123456789-abfilpqrsux \r\n\x80\xff\x00";
    // The fixed seed gives the same junk on each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 20; ++round) {
        QByteArray junk = "{\\rtf1 ";
        // The size minus 1 leaves out the terminator but keeps the null byte written at the end of
        // the alphabet. The backslash stands in it three times and so comes up more often.
        for (int i = 0; i < 50000; ++i)
            junk += alphabet[random() % (sizeof alphabet - 1)];
        QTextDocument doc;
        ReadRtf(junk, doc);
        // No extra 1 is needed here: the seven bytes of the header give no text, which leaves room
        // for the final separator.
        EXPECT_LE(doc.characterCount(), junk.size());
    }
    // A megabyte of plain random bytes, without the header that the junk above starts with.
    QByteArray binary(1 << 20, '\0');
    for (char& b : binary)
        b = static_cast<char>(random());
    QTextDocument doc;
    ReadRtf(binary, doc);
    EXPECT_LE(doc.characterCount(), binary.size() + 1);
}

TEST(RtfReader, HoldsTheDocumentToItsLength) {
    const struct {
        const char* rtf;
        int maxLength;
        const char* text;
        bool whole;
    } cases[] = {
        {R"({\rtf1 abc\par def\par})", 7, "abc\ndef", true},  // the last break is no character
        {R"({\rtf1 abc\par def\par})", 8, "abc\ndef", true},
        {R"({\rtf1 abc\par def\par})", 6, "abc\nde", false},
        {R"({\rtf1 abc\par def\par})", 4, "abc\n", false},    // cut right after a break
        {R"({\rtf1 abc\par def\par})", 3, "abc", false},
        {R"({\rtf1 \par\par\par\par x})", 2, "\n\n", false}, // empty paragraphs count
        {R"({\rtf1 {\b bold} and \u8364? more})", 10, "bold and \u20ac", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rtf << " in " << c.maxLength);
        QTextDocument doc;
        RtfReadOptions options;
        options.MaxLength = c.maxLength;
        EXPECT_EQ(ReadRtf(c.rtf, doc, options) == RtfRead::Whole, c.whole);
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.text));
        // Loading must not mark the document as changed, even when the text was cut.
        EXPECT_FALSE(doc.isModified());
    }
}

// The item numbers a reader sees: the list's own, else the number written out.
QStringList Numbers(const QTextDocument& doc) {
    QStringList numbers;
    // A paragraph outside a list is taken to have its number written in front of a tab; without a
    // tab, section returns the whole text.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        numbers << (block.textList() ? block.textList()->itemText(block) : block.text().section('\t', 0, 0));
    return numbers;
}

TEST(RtfReader, LongListsKeepTheirBulletsAndNumbers) {
    // The list is declared once at the start and no \pard follows, so it has to carry on through
    // all 300 paragraphs. The closing brace is added only when the text is read.
    QByteArray bullets = R"({\rtf1{\*\pn\pnlvlblt{\pntxtb\'b7}})";
    QByteArray numbered = R"({\rtf1{\*\pn\pnlvlbody\pndec{\pntxta .}})";
    for (int i = 1; i <= 300; ++i) {
        bullets += "b\\par ";
        numbered += "n\\par ";
    }
    QTextDocument doc;
    ReadRtf(bullets + "}", doc);
    // The last \par ends paragraph 300 and does not open an empty one after it.
    ASSERT_EQ(doc.blockCount(), 300);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        ASSERT_NE(block.textList(), nullptr) << block.blockNumber();
        EXPECT_EQ(block.textList()->format().style(), QTextListFormat::ListDisc);
        EXPECT_EQ(block.textList()->format().indent(), 1);
        EXPECT_EQ(block.text(), "b");
    }
    // Reads into the same document, so the 300 bullets must be replaced, not added to.
    ReadRtf(numbered + "}", doc);
    QStringList expected;
    for (int i = 1; i <= 300; ++i)
        expected << QString::number(i) + ".";
    EXPECT_EQ(Numbers(doc), expected);
}

TEST(RtfReader, RecognisesRtf) {
    // White space may come before the opening group, but other text may not, and a header that
    // breaks off is not enough.
    EXPECT_TRUE(IsRtf("{\\rtf1\\ansi x}"));
    EXPECT_TRUE(IsRtf(" \r\n{\\rtf1}"));
    EXPECT_FALSE(IsRtf("plain {\\rtf1}"));
    EXPECT_FALSE(IsRtf("{\\rt"));
}

TEST(RtfReader, LeavesTheDocumentUnmodifiedWithoutUndo) {
    QTextDocument doc;
    doc.setPlainText("old");
    ReadRtf("{\\rtf1 new}", doc);
    EXPECT_EQ(doc.toPlainText(), "new");
    EXPECT_FALSE(doc.isModified());
    // The old text cannot be brought back by undo, yet undo stays enabled for the edits that
    // follow.
    EXPECT_FALSE(doc.isUndoAvailable());
    EXPECT_TRUE(doc.isUndoRedoEnabled());
}

} // namespace
