/*
 * Paints a column of twelve segments and lights those from the bottom up to the current level.
 */
#include "widgets/BarMeter.h"

#include <QPainter>

#include <algorithm>

namespace merlow::widgets {
namespace {

constexpr int kBorder = 2;
constexpr int kGap = 2;

QColor SegmentColour(int n, bool lit) {
    static const QColor litColours[] = {QColor(0, 200, 0), QColor(240, 220, 0), QColor(230, 0, 0)};
    // Integer division makes the groups: 1 to 4 give index 0, 5 to 8 give 1, 9 to 12 give 2. A
    // segment number outside 1 to 12 would read past the array.
    const QColor c = litColours[(n - 1) / 4];
    return lit ? c : c.darker(400);
}

} // namespace

BarMeter::BarMeter(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    // Qt then skips erasing the background, so paintEvent must cover the whole widget; its first
    // fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BarMeter::SetLevel(int level) {
    level = std::clamp(level, 0, kSegments);
    if (level == level_)
        return;
    level_ = level;
    update();
}

// At height 201 the pitch is 199 / 12, about 16.58. Segment 1 covers rows 184 to 198 and segment 2
// ends at row 181. Neighbours truncate the same product, so the gap stays exactly kGap while
// segment heights may differ by a pixel.
QRect BarMeter::SegmentRect(int n, int width, int height) {
    const double pitch = (height - 2.0 * kBorder + kGap) / kSegments;
    const int top = kBorder + static_cast<int>((kSegments - n) * pitch);
    const int bottom = kBorder + static_cast<int>((kSegments - n + 1) * pitch) - kGap;
    return QRect(QPoint(kBorder, top), QPoint(width - kBorder - 1, bottom - 1));
}

void BarMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(24, 24, 24));
    for (int n = 1; n <= kSegments; ++n)
        p.fillRect(SegmentRect(n, width(), height()), SegmentColour(n, n <= level_));
}

} // namespace merlow::widgets
