/*
 * Converts between Windows-1252 bytes and QString one unit at a time, with a single table serving
 * both directions. DecodeUtf8OrWin1252 tries UTF-8 first and falls back to the code page.
 */
#include "base/Win1252.h"

#include <QStringDecoder>

#include <array>

namespace merlow {
namespace {

// 0x80..0x9F; 0 marks the five bytes the code page leaves undefined, which
// decode to the C1 control of the same value (as Windows itself does).
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t DecodeByte(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F && kHighControls[b - 0x80] != 0)
        return kHighControls[b - 0x80];
    return b;
}

char EncodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The table index gives the byte: U+20AC sits at 0 and becomes 0x80. U+0081 matches the empty
    // slot 1 and becomes 0x81, so undefined bytes survive a round trip.
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == c || (kHighControls[i] == 0 && c == 0x80 + i))
            return static_cast<char>(0x80 + i);
    // Applies to each UTF-16 unit, so a character stored as a surrogate pair becomes two question
    // marks.
    return '?';
}

} // namespace

QString DecodeWin1252(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes)
        text.append(QChar(DecodeByte(static_cast<unsigned char>(b))));
    return text;
}

QByteArray EncodeWin1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text)
        bytes.append(EncodeChar(c.unicode()));
    return bytes;
}

QString DecodeUtf8OrWin1252(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // One malformed sequence, such as a lone 0xE9, has the whole input decoded again, not just
    // that byte. The error state is known only after the conversion above.
    if (utf8.hasError())
        text = DecodeWin1252(QByteArray::fromRawData(bytes.data(), bytes.size()));
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    return text;
}

} // namespace merlow
