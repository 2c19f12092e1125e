#include "summary/URtfReader.h"

#include "summary/URtfDocumentBuilder.h"
#include "summary/URtfTokenizer.h"

namespace merlow {

bool IsRtf(QByteArrayView bytes) {
    qsizetype start = 0;
    while (start < bytes.size() && QChar::isSpace(static_cast<unsigned char>(bytes[start])))
        ++start;
    return bytes.sliced(start).startsWith("{\\rtf");
}

void ReadRtf(QByteArrayView rtf, QTextDocument& doc) {
    TRtfDocumentBuilder builder(doc);
    TRtfTokenizer tokens(rtf);
    while (builder.Feed(tokens.Next())) {
    }
    builder.Finish();
}

} // namespace merlow
