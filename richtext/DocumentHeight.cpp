#include "richtext/DocumentHeight.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextBlock>
#include <QTextFrame>

namespace merlow::richtext {

std::optional<qreal> HeightAtLeast(const QTextDocument& doc) {
    if (!doc.rootFrame()->childFrames().isEmpty())
        return std::nullopt;
    QHash<QString, qreal> lineHeights; // by font key: a document has few fonts
    qreal height = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().lineHeightType() != QTextBlockFormat::SingleHeight)
            return std::nullopt;
        const QTextBlock::iterator first = block.begin();
        const QTextCharFormat format = first.atEnd() ? block.charFormat() : first.fragment().charFormat();
        const QFont font = format.font().resolve(doc.defaultFont());
        auto known = lineHeights.find(font.key());
        if (known == lineHeights.end())
            known = lineHeights.insert(font.key(), QFontMetricsF(font).height());
        height += *known;
    }
    return height;
}

bool TallerThan(QTextDocument& doc, int width, qreal limit) {
    if (const std::optional<qreal> atLeast = HeightAtLeast(doc); atLeast && *atLeast > limit)
        return true;
    doc.setTextWidth(width);
    return doc.size().height() > limit;
}

} // namespace merlow::richtext
