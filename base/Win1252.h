#pragma once
// Windows-1252 text, byte for byte: the encoding of calibration comments and
// of the RTF summary. Our own table, so the result never depends on which
// codecs the Qt build happens to carry.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace merlow {

QString DecodeWin1252(const QByteArray& bytes);
// Text of outside files: UTF-8 where the bytes are UTF-8, else
// Windows-1252 (what a Windows editor writes), without a byte-order mark.
QString DecodeUtf8OrWin1252(QByteArrayView bytes);
// Characters that Windows-1252 cannot hold become '?'.
QByteArray EncodeWin1252(const QString& text);

} // namespace merlow
