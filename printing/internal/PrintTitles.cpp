/*
 * Places and paints the headers and footers of a printed page. TitleBand works out the rectangle
 * from the page geometry and the height of the text, and PaintTitle draws the three parts into a
 * rectangle it is given. Both build their font through TitleFont, so the measured height matches
 * what is painted as long as they get the same device.
 */
#include "printing/internal/PrintTitles.h"

#include "printing/internal/PageNumbers.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace merlow::printing {
namespace {

struct Part {
    const QStringList* lines;
    TextAlignY alignY;
    Qt::Alignment alignX;
};

// The part with the most lines decides, and a title without lines still counts as one line high.
double TextHeight(const PrintTitle& title, QPaintDevice* device) {
    const qsizetype lines =
        std::max({title.LeftTitle.size(), title.CenterTitle.size(), title.RightTitle.size(), qsizetype(1)});
    return QFontMetricsF(TitleFont(title.Font, device), device).lineSpacing() * lines;
}

Qt::Alignment VerticalAlignment(TextAlignY a) {
    switch (a) {
    case TextAlignY::Top:
        return Qt::AlignTop;
    case TextAlignY::Bottom:
        return Qt::AlignBottom;
    case TextAlignY::CenterY:
        break;
    }
    return Qt::AlignVCenter;
}

} // namespace

QColor PrintColor(int32_t color, bool grey) {
    // Unsigned, so the shift brings down zeros and a top byte of 0xFF compares equal. Red is the
    // lowest byte: 0x000000FF is pure red.
    const uint32_t c = static_cast<uint32_t>(color);
    QColor q = (c >> 24) == 0xFF ? QColor(Qt::black) : QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    if (grey) {
        const int g = qGray(q.rgb());
        q = QColor(g, g, g);
    }
    return q;
}

QFont TitleFont(const PrintFont& font, QPaintDevice* device) {
    QFont f(font.Name);
    // The sign of the stored size is dropped, and 0 becomes 1 point because Qt refuses sizes that
    // are not positive.
    f.setPointSizeF(std::max(1, std::abs(font.Size())));
    f.setBold(font.Style.bold);
    f.setItalic(font.Style.italic);
    f.setUnderline(font.Style.underline);
    f.setStrikeOut(font.Style.strikeOut);
    if (font.Pitch != FontPitch::Default) {
        f.setFixedPitch(font.Pitch == FontPitch::Fixed);
        if (font.Pitch == FontPitch::Fixed)
            f.setStyleHint(QFont::TypeWriter);
    }
    return QFont(f, device);
}

// A title too tall for its margin grows into the body. With paper 3000 high, footer distance 100,
// body bottom 2850 and text 120, the footer spans 2780 to 2900.
QRectF TitleBand(const PrintTitle& title, const PageGeometry& g, bool header, QPaintDevice* device) {
    const double h = TextHeight(title, device);
    const double left = g.body.left(), right = g.body.right();
    if (header) {
        const double top = g.headerDistance;
        return QRectF(QPointF(left, top), QPointF(right, std::max(g.body.top(), top + h)));
    }
    const double bottom = g.paper.height() - g.footerDistance;
    return QRectF(QPointF(left, std::min(g.body.bottom(), bottom - h)), QPointF(right, bottom));
}

void PaintTitle(QPainter& painter, const PrintTitle& title, const QRectF& band, const TitlePage& page) {
    Part left{&title.LeftTitle, title.LeftTextAlignY, Qt::AlignLeft};
    Part right{&title.RightTitle, title.RightTextAlignY, Qt::AlignRight};
    // Lines and vertical alignment change sides together, while alignX stays, so the text still
    // hugs the edge it is drawn at.
    if (page.swapSides) {
        std::swap(left.lines, right.lines);
        std::swap(left.alignY, right.alignY);
    }
    const Part center{&title.CenterTitle, title.CenterTextAlignY, Qt::AlignHCenter};
    painter.save();
    painter.setFont(TitleFont(title.Font, painter.device()));
    painter.setPen(PrintColor(title.Font.Color, page.grey));
    for (const Part& part : {left, center, right}) {
        QStringList lines;
        for (const QString& line : *part.lines)
            lines << ReplacePageFields(line, page.page, page.total, page.format);
        if (!lines.isEmpty())
            painter.drawText(band, int(part.alignX | VerticalAlignment(part.alignY)), lines.join('\n'));
    }
    painter.restore();
}

} // namespace merlow::printing
