/*
 * Places twelve labels level with a bar meter's segments, taking the positions from
 * BarMeter::SegmentRect.
 */
#include "widgets/ScaleColumn.h"

#include "widgets/BarMeter.h"

namespace merlow::widgets {

ScaleColumn::ScaleColumn(const QString& namePrefix, int width, QWidget* parent) : QWidget(parent) {
    // The height must equal the bar's, or the segment positions would not match. Qt holds back a
    // hidden widget's resize event until it is shown, so the labels exist by then.
    setFixedSize(width, BarMeter().sizeHint().height());
    for (int n = 1; n <= 12; ++n) {
        auto* label = new QLabel(this);
        label->setObjectName(namePrefix + QString::number(n));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels_[n - 1] = label;
    }
}

void ScaleColumn::resizeEvent(QResizeEvent*) {
    const int lineHeight = fontMetrics().height();
    for (int n = 1; n <= 12; ++n) {
        // Only the vertical centre is used, so the width of 1 is arbitrary.
        const QRect segment = BarMeter::SegmentRect(n, 1, height());
        labels_[n - 1]->setGeometry(0, segment.center().y() - lineHeight / 2, width() - 3, lineHeight);
    }
}

} // namespace merlow::widgets
