#pragma once
// Bytes of an RTF document in its code page (\ansicpg, a font's \fcharset).

#include <QByteArrayView>
#include <QString>

namespace merlow::richtext {

constexpr int kRtfDefaultCodePage = 1252;

// Code pages the platform cannot decode fall back to Windows-1252.
QString DecodeCodePage(QByteArrayView bytes, int codePage);
// The code page of a font's \fcharset; 0 when the charset says nothing.
int CodePageOfCharset(int charset);

} // namespace merlow::richtext
