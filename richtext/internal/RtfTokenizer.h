#pragma once
// Splits RTF bytes into groups, control words, control symbols, \'hh bytes
// and text runs. Works in one pass over the input without recursion and
// without copying: every token points into the input. Hostile input is cut
// down here: control words longer than any real one come back nameless,
// parameters are clamped, \bin data is stepped over, stray control bytes
// vanish.

#include <QByteArrayView>

#include <cstdint>
#include <string_view>

namespace merlow::richtext {

struct RtfToken {
    enum Kind { End, GroupOpen, GroupClose, Word, Symbol, HexByte, Text };
    Kind kind = End;
    std::string_view text; // Word: its letters (empty when too long); Text: the bytes
    bool hasParam = false;
    int32_t param = 0;     // Word: clamped to +-kRtfParamLimit
    char symbol = 0;       // Symbol: the character after the backslash; HexByte: the byte
};

// Larger than any meaningful value (twips of a page, \bin lengths we could
// ever hold) yet far from overflow in the arithmetic done on it.
constexpr int32_t kRtfParamLimit = 1'000'000'000;

class RtfTokenizer {
public:
    explicit RtfTokenizer(QByteArrayView input) : Input(input) {}
    RtfToken Next();

private:
    RtfToken ReadEscape();
    RtfToken ReadWord();
    void ReadParam(RtfToken& token);
    RtfToken ReadText();

    QByteArrayView Input;
    qsizetype Pos = 0;
};

} // namespace merlow::richtext
