#include "summary/URtfReader.h"

#include "summary/URtfDocumentBuilder.h"
#include "summary/URtfTokenizer.h"
#include "summary/URtfUnits.h"

#include <QTextOption>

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
    // Tabs past the last stop a paragraph sets fall on RTF's default grid of
    // half an inch, not on Qt's wider one; the summary's tables rely on it.
    QTextOption option = doc.defaultTextOption();
    option.setTabStopDistance(TwipsToPixels(kRtfDefaultTabTwips));
    doc.setDefaultTextOption(option);
}

} // namespace merlow
