#pragma once
// The RTF control words the reader acts on; every other word is skipped.

#include <string_view>

namespace merlow::richtext {

enum class RtfWord {
    Unknown,
    // destinations
    FontTable, ColourTable, ListText, Pn, PnTextBefore, PnTextAfter, SkippedDestination,
    // document
    AnsiCodePage, Pc, Pca, Mac, DefaultFont, UnicodeSkip, Unicode,
    // font and colour tables
    Font, FontCharset, Red, Green, Blue,
    // character formatting
    Plain, FontSize, Colour, Bold, Italic, Underline, UnderlineNone, Strike,
    // paragraph formatting
    Pard, LeftIndent, RightIndent, FirstIndent, SpaceBefore, SpaceAfter,
    AlignLeft, AlignCentre, AlignRight, AlignJustify,
    TabStop, BarTab, TabRight, TabCentre, TabDecimal, ListOverride,
    // bullet levels of the older numbering
    PnBullet, PnBody, PnDecimal,
    // text
    Par, Line, Tab, Cell, Row, EmDash, EnDash, Bullet, LeftQuote, RightQuote, LeftDoubleQuote,
    RightDoubleQuote, EmSpace, EnSpace,
};

RtfWord LookUpRtfWord(std::string_view letters);

} // namespace merlow::richtext
