/*
 * Cuts RTF bytes into tokens on demand, moving one shared position forward through the input. Next
 * looks at a single byte to choose the token and hands escapes and plain text to the readers, each
 * of which leaves the position just past what it took. Running out of input gives an End token,
 * and so does each later call.
 */
#include "richtext/internal/RtfTokenizer.h"

#include <algorithm>

namespace merlow::richtext {
namespace {

// The longest control word in use has well under 32 letters.
constexpr qsizetype kMaxWordLetters = 32;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

RtfToken Token(RtfToken::Kind kind, std::string_view text = {}) {
    RtfToken token;
    token.kind = kind;
    token.text = text;
    return token;
}

bool IsTextByte(char c) {
    // Unsigned, so that bytes from 0x80 up count as text where char is signed.
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && c != '\\' && c != '{' && c != '}' && b != 0x7F;
}

} // namespace

RtfToken RtfTokenizer::Next() {
    while (Pos < Input.size()) {
        const char c = Input[Pos];
        if (c == '{') {
            ++Pos;
            return Token(RtfToken::GroupOpen);
        }
        if (c == '}') {
            ++Pos;
            return Token(RtfToken::GroupClose);
        }
        if (c == '\\')
            return ReadEscape();
        if (c == '\t') {
            ++Pos;
            return Token(RtfToken::Word, "tab");
        }
        if (IsTextByte(c))
            return ReadText();
        ++Pos; // line breaks, NUL and other control bytes carry nothing
    }
    return {};
}

RtfToken RtfTokenizer::ReadEscape() {
    ++Pos; // the backslash
    if (Pos >= Input.size())
        return {};
    const char c = Input[Pos];
    if (IsLetter(c))
        return ReadWord();
    ++Pos;
    if (c == '\'') {
        const int hi = Pos < Input.size() ? HexValue(Input[Pos]) : -1;
        const int lo = Pos + 1 < Input.size() ? HexValue(Input[Pos + 1]) : -1;
        // Only the quote has been consumed: the bytes after it are read afresh, so a brace there
        // still opens or closes its group.
        if (hi < 0 || lo < 0)
            return Token(RtfToken::Symbol); // a broken \'h: a symbol that means nothing
        Pos += 2;
        RtfToken token = Token(RtfToken::HexByte);
        // For example, \'e9 gives 14 * 16 + 9 = 233.
        token.symbol = static_cast<char>(hi * 16 + lo);
        return token;
    }
    // With CR LF after the backslash, the LF left over is dropped by Next, so the pair makes one
    // paragraph break.
    if (c == '\r' || c == '\n')
        return Token(RtfToken::Word, "par");
    RtfToken token = Token(RtfToken::Symbol);
    token.symbol = c;
    return token;
}

RtfToken RtfTokenizer::ReadWord() {
    const qsizetype start = Pos;
    while (Pos < Input.size() && IsLetter(Input[Pos]))
        ++Pos;
    RtfToken token = Token(RtfToken::Word);
    if (Pos - start <= kMaxWordLetters)
        token.text = std::string_view(Input.data() + start, static_cast<size_t>(Pos - start));
    ReadParam(token);
    if (Pos < Input.size() && Input[Pos] == ' ')
        ++Pos; // the delimiting space belongs to the word
    // The delimiting space must be gone by now, as it is not part of the counted data. A count
    // past the end stops at the end.
    if (token.text == "bin" && token.param > 0) // raw bytes follow; never text
        Pos += std::min<qsizetype>(token.param, Input.size() - Pos);
    return token;
}

void RtfTokenizer::ReadParam(RtfToken& token) {
    // A minus without a digit after it is left in the input and comes back as text.
    const bool negative = Pos + 1 < Input.size() && Input[Pos] == '-' && IsDigit(Input[Pos + 1]);
    if (negative)
        ++Pos;
    if (Pos >= Input.size() || !IsDigit(Input[Pos]))
        return;
    int64_t value = 0;
    while (Pos < Input.size() && IsDigit(Input[Pos])) {
        // Clamping at each digit keeps value * 10 + 9 within about ten billion, so no run of
        // digits can overflow.
        value = std::min<int64_t>(value * 10 + (Input[Pos] - '0'), kRtfParamLimit);
        ++Pos;
    }
    token.hasParam = true;
    token.param = static_cast<int32_t>(negative ? -value : value);
}

RtfToken RtfTokenizer::ReadText() {
    const qsizetype start = Pos;
    // Next has already checked the first byte, so the run is never empty.
    while (Pos < Input.size() && IsTextByte(Input[Pos]))
        ++Pos;
    return Token(RtfToken::Text, std::string_view(Input.data() + start, static_cast<size_t>(Pos - start)));
}

} // namespace merlow::richtext
