// Any bytes as RTF: read into a document, then written out and read again.
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QCoreApplication>
#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTextDocument doc;
    merlow::richtext::ReadRtf(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), doc);
    // The reader makes no more characters than it was given bytes, but for
    // the numbers it writes out in very long numbered lists (at most a few
    // characters for each paragraph mark of four bytes).
    if (doc.characterCount() > 3 * static_cast<int>(size) + 1)
        __builtin_trap();
    QTextDocument back;
    merlow::richtext::ReadRtf(merlow::richtext::WriteRtf(doc), back);
    if (back.toPlainText() != doc.toPlainText())
        __builtin_trap();
    return 0;
}
