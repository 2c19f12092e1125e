/*
 * Translates the letters of a control word into the value the document builder switches on. A
 * single hash table, filled on first use, holds the pairs, and words that the reader treats alike
 * share a value. The parameter is not part of the key, so telling \b from \b0 is left to the
 * caller.
 */
#include "richtext/internal/RtfControlWords.h"

#include <unordered_map>

namespace merlow::richtext {
namespace {

using W = RtfWord;

// The keys are views of string literals, which live as long as the program; a key made from a
// temporary string would dangle.
const std::unordered_map<std::string_view, RtfWord>& Table() {
    // As a local static it is built once, also when several threads read documents at the same
    // time. A repeated key would be ignored in favour of the first.
    static const std::unordered_map<std::string_view, RtfWord> table = {
        {"fonttbl", W::FontTable}, {"colortbl", W::ColourTable}, {"listtext", W::ListText},
        {"pntext", W::ListText}, {"pn", W::Pn}, {"pntxtb", W::PnTextBefore}, {"pntxta", W::PnTextAfter},
        // Destinations whose text is not part of the body, also when a
        // writer leaves out the \* in front of them.
        {"stylesheet", W::SkippedDestination}, {"info", W::SkippedDestination},
        {"pict", W::SkippedDestination}, {"object", W::SkippedDestination},
        {"header", W::SkippedDestination}, {"headerl", W::SkippedDestination},
        {"headerr", W::SkippedDestination}, {"headerf", W::SkippedDestination},
        {"footer", W::SkippedDestination}, {"footerl", W::SkippedDestination},
        {"footerr", W::SkippedDestination}, {"footerf", W::SkippedDestination},
        {"footnote", W::SkippedDestination}, {"fldinst", W::SkippedDestination},
        {"listtable", W::SkippedDestination}, {"listoverridetable", W::SkippedDestination},
        {"revtbl", W::SkippedDestination}, {"rsidtbl", W::SkippedDestination},
        {"nonshppict", W::SkippedDestination}, {"xe", W::SkippedDestination},
        {"tc", W::SkippedDestination},
        {"ansicpg", W::AnsiCodePage}, {"pc", W::Pc}, {"pca", W::Pca}, {"mac", W::Mac},
        {"deff", W::DefaultFont}, {"uc", W::UnicodeSkip}, {"u", W::Unicode},
        {"f", W::Font}, {"fcharset", W::FontCharset},
        {"red", W::Red}, {"green", W::Green}, {"blue", W::Blue},
        {"plain", W::Plain}, {"fs", W::FontSize}, {"cf", W::Colour}, {"b", W::Bold}, {"i", W::Italic},
        {"ul", W::Underline}, {"uld", W::Underline}, {"uldb", W::Underline}, {"ulw", W::Underline},
        {"uldash", W::Underline}, {"ulwave", W::Underline}, {"ulth", W::Underline},
        {"ulnone", W::UnderlineNone}, {"strike", W::Strike}, {"striked", W::Strike},
        {"pard", W::Pard}, {"li", W::LeftIndent}, {"lin", W::LeftIndent}, {"ri", W::RightIndent},
        {"rin", W::RightIndent}, {"fi", W::FirstIndent}, {"sb", W::SpaceBefore}, {"sa", W::SpaceAfter},
        {"ql", W::AlignLeft}, {"qc", W::AlignCentre}, {"qr", W::AlignRight}, {"qj", W::AlignJustify},
        {"tx", W::TabStop}, {"tb", W::BarTab}, {"tqr", W::TabRight}, {"tqc", W::TabCentre},
        {"tqdec", W::TabDecimal}, {"ls", W::ListOverride},
        {"pnlvlblt", W::PnBullet}, {"pnlvlbody", W::PnBody}, {"pndec", W::PnDecimal},
        {"par", W::Par}, {"line", W::Line}, {"tab", W::Tab}, {"cell", W::Cell}, {"row", W::Row},
        {"emdash", W::EmDash}, {"endash", W::EnDash}, {"bullet", W::Bullet}, {"lquote", W::LeftQuote},
        {"rquote", W::RightQuote}, {"ldblquote", W::LeftDoubleQuote},
        {"rdblquote", W::RightDoubleQuote}, {"emspace", W::EmSpace}, {"enspace", W::EnSpace},
    };
    return table;
}

} // namespace

// Letters must match exactly, upper and lower case included. The builder passes over Unknown, but
// after \* it skips the rest of the group, so a word added to the table also needs its case in one
// of the builder's handlers.
RtfWord LookUpRtfWord(std::string_view letters) {
    const auto it = Table().find(letters);
    return it == Table().end() ? RtfWord::Unknown : it->second;
}

} // namespace merlow::richtext
