#include "richtext/RtfReader.h"

#include "richtext/internal/RtfDocumentBuilder.h"
#include "richtext/internal/RtfTokenizer.h"
#include "richtext/internal/RtfUnits.h"

#include <QElapsedTimer>
#include <QTextOption>

#include <algorithm>

namespace merlow::richtext {

bool IsRtf(QByteArrayView bytes) {
    qsizetype start = 0;
    while (start < bytes.size() && QChar::isSpace(static_cast<unsigned char>(bytes[start])))
        ++start;
    return bytes.sliced(start).startsWith("{\\rtf");
}

void ReadRtf(QByteArrayView rtf, QTextDocument& doc) { ReadRtf(rtf, doc, RtfReadOptions()); }

namespace {

void Feed(RtfDocumentBuilder& builder, QByteArrayView rtf, const std::function<void()>& pulse) {
    constexpr int kTokensBetweenClockLooks = 4096;
    constexpr qint64 kPulseMs = 100;
    RtfTokenizer tokens(rtf);
    QElapsedTimer sincePulse;
    sincePulse.start();
    for (int n = 1; builder.Feed(tokens.Next()); ++n) {
        if (pulse && n % kTokensBetweenClockLooks == 0 && sincePulse.elapsed() >= kPulseMs) {
            pulse();
            sincePulse.restart();
        }
    }
    builder.Finish();
}

} // namespace

RtfRead ReadRtf(QByteArrayView rtf, QTextDocument& doc, const RtfReadOptions& options) {
    // Reading twice costs far less than Qt's taking in the paragraphs once.
    int maxLength = options.MaxLength;
    bool paragraphsCut = false;
    if (options.MaxHeight < std::numeric_limits<qreal>::infinity() || options.MaxParagraphs < INT_MAX) {
        RtfDocumentBuilder measure(doc, options.MaxLength, options.MaxHeight, options.MaxParagraphs);
        Feed(measure, rtf, options.Pulse);
        if (measure.TooTall()) {
            doc.setModified(false);
            return RtfRead::TooTall;
        }
        // The paragraphs past the limit are left out as text past the
        // length would be.
        paragraphsCut = measure.TooManyParagraphs();
        if (paragraphsCut)
            maxLength = std::min(maxLength, measure.LengthOfFirstParagraphs());
    }
    RtfDocumentBuilder builder(doc, maxLength);
    Feed(builder, rtf, options.Pulse);
    // Tabs past the last stop a paragraph sets fall on RTF's default grid of
    // half an inch, not on Qt's wider one; the summary's tables rely on it.
    QTextOption option = doc.defaultTextOption();
    option.setTabStopDistance(TwipsToPixels(kRtfDefaultTabTwips));
    doc.setDefaultTextOption(option);
    return paragraphsCut ? RtfRead::CutAtParagraphs : builder.Cut() ? RtfRead::Cut : RtfRead::Whole;
}

} // namespace merlow::richtext
