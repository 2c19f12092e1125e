#include "richtext/DocumentHeight.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>
#include <QTextBlock>
#include <QTextFrame>

namespace merlow::richtext {

qreal LineHeight(const QTextCharFormat& format, const QFont& defaultFont) {
    return QFontMetricsF(format.font().resolve(defaultFont)).height();
}

std::optional<qreal> HeightAtLeast(const QTextDocument& doc) {
    if (!doc.rootFrame()->childFrames().isEmpty())
        return std::nullopt;
    // A document has few formats: each is looked at once, by its index in
    // the document, which spares building a font for every block.
    QHash<int, bool> singleHeight; // by block format index
    QHash<int, qreal> lineHeights; // by character format index
    qreal height = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        auto single = singleHeight.find(block.blockFormatIndex());
        if (single == singleHeight.end())
            single = singleHeight.insert(block.blockFormatIndex(),
                                         block.blockFormat().lineHeightType() == QTextBlockFormat::SingleHeight);
        if (!*single)
            return std::nullopt;
        const QTextBlock::iterator first = block.begin();
        const int index = first.atEnd() ? block.charFormatIndex() : first.fragment().charFormatIndex();
        auto known = lineHeights.find(index);
        if (known == lineHeights.end())
            known = lineHeights.insert(
                index, LineHeight(first.atEnd() ? block.charFormat() : first.fragment().charFormat(), doc.defaultFont()));
        height += *known;
    }
    return height;
}

bool TallerThan(QTextDocument& doc, int width, qreal limit, const std::function<void()>& pulse) {
    if (const std::optional<qreal> atLeast = HeightAtLeast(doc); atLeast && *atLeast > limit)
        return true;
    doc.setTextWidth(width);
    // Qt lays a document out in steps as far as a block asked for: a few
    // thousand characters at a time leave room for the pulse, and a
    // document is known too tall as soon as a block ends below the limit.
    constexpr int kCharactersBetweenLooks = 20000;
    constexpr qint64 kPulseMs = 100;
    QAbstractTextDocumentLayout* const layout = doc.documentLayout();
    QElapsedTimer sincePulse;
    sincePulse.start();
    const int end = doc.characterCount() - 1;
    for (int at = 0; at < end; at += kCharactersBetweenLooks) {
        if (layout->blockBoundingRect(doc.findBlock(at)).bottom() > limit)
            return true;
        if (pulse && sincePulse.elapsed() >= kPulseMs) {
            pulse();
            sincePulse.restart();
        }
    }
    return doc.size().height() > limit;
}

} // namespace merlow::richtext
