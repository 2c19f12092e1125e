#include "richtext/RtfReader.h"

#include "richtext/internal/RtfDocumentBuilder.h"
#include "richtext/internal/RtfTokenizer.h"
#include "richtext/internal/RtfUnits.h"

#include <QElapsedTimer>
#include <QTextOption>

namespace merlow::richtext {

bool IsRtf(QByteArrayView bytes) {
    qsizetype start = 0;
    while (start < bytes.size() && QChar::isSpace(static_cast<unsigned char>(bytes[start])))
        ++start;
    return bytes.sliced(start).startsWith("{\\rtf");
}

void ReadRtf(QByteArrayView rtf, QTextDocument& doc) { ReadRtf(rtf, doc, RtfReadOptions()); }

bool ReadRtf(QByteArrayView rtf, QTextDocument& doc, const RtfReadOptions& options) {
    constexpr int kTokensBetweenClockLooks = 4096;
    constexpr qint64 kPulseMs = 100;
    RtfDocumentBuilder builder(doc, options.MaxLength);
    RtfTokenizer tokens(rtf);
    QElapsedTimer sincePulse;
    sincePulse.start();
    for (int n = 1; builder.Feed(tokens.Next()); ++n) {
        if (options.Pulse && n % kTokensBetweenClockLooks == 0 && sincePulse.elapsed() >= kPulseMs) {
            options.Pulse();
            sincePulse.restart();
        }
    }
    builder.Finish();
    // Tabs past the last stop a paragraph sets fall on RTF's default grid of
    // half an inch, not on Qt's wider one; the summary's tables rely on it.
    QTextOption option = doc.defaultTextOption();
    option.setTabStopDistance(TwipsToPixels(kRtfDefaultTabTwips));
    doc.setDefaultTextOption(option);
    return !builder.Cut();
}

} // namespace merlow::richtext
