/*
 * Draws calibration points and the table's line over a watt and ADC grid scaled to the data.
 * SetData stores both lists and requests a repaint; paintEvent then works out the scale, the grid
 * and the curve afresh from them. All drawing goes through one mapping from data to pixels, so the
 * grid and the data stay aligned.
 */
#include "widgets/CalibrationPlot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace merlow::widgets {
namespace {

// A round step for about four grid lines up to `top`.
double NiceStep(double top) {
    // `top` must be above zero for the logarithm. For 105 the raw step is 26.25 and the magnitude
    // 10; 25 is too small, so the step is 50.
    const double raw = top / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * magnitude)
            return m * magnitude;
    return 10 * magnitude;
}

} // namespace

CalibrationPlot::CalibrationPlot(QWidget* parent) : QWidget(parent) {
    setMinimumSize(sizeHint());
}

void CalibrationPlot::SetData(const QVector<QPointF>& points, const QVector<QPointF>& table) {
    points_ = points;
    table_ = table;
    update();
}

void CalibrationPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics fm = fontMetrics();
    // Starting at 1 keeps the scale above zero when there are no points or all are at 0 W.
    double topWatts = 1;
    for (const QPointF& pt : points_ + table_)
        topWatts = std::max(topWatts, pt.y());
    const double step = NiceStep(topWatts * 1.05);
    // The 5 % headroom is rounded up to a whole step, so the top edge is a grid line: a highest
    // value of 100 W gives 105, step 50 and a scale up to 150.
    topWatts = std::ceil(topWatts * 1.05 / step) * step;
    // The left margin fits the top value's label. Half a text line is left above the area because
    // that label is centred on the top grid line.
    const QRectF area(fm.horizontalAdvance(QString::number(topWatts)) + 8, fm.height() / 2.0,
                      width() - fm.horizontalAdvance(QString::number(topWatts)) - 16,
                      height() - fm.height() * 2.0 - 4);
    // Pixel rows grow downwards, so watts are subtracted from the bottom edge. Nothing is clamped:
    // an ADC count above 1023 lands to the right of the area.
    auto at = [&](QPointF v) {
        return QPointF(area.left() + v.x() / 1023.0 * area.width(), area.bottom() - v.y() / topWatts * area.height());
    };

    p.setPen(QColor(220, 220, 220));
    // The extra half step absorbs rounding in the repeated addition, which could otherwise lose
    // the top line; it is too small to let another line in.
    for (double w = 0; w <= topWatts + step / 2; w += step) {
        const QPointF left = at({0, w});
        p.drawLine(left, at({1023, w}));
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(0, left.y() - fm.height() / 2.0, area.left() - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(w));
        p.setPen(QColor(220, 220, 220));
    }
    for (int adc = 0; adc <= 1024; adc += 256) {
        // The last tick is labelled 1024 but drawn at 1023, the right end of the scale.
        const QPointF bottom = at({double(std::min(adc, 1023)), 0});
        p.drawLine(bottom, at({double(std::min(adc, 1023)), topWatts}));
        p.setPen(Qt::darkGray);
        // The last tick's label ends at the axis so that it is not cut.
        const bool last = adc > 1023;
        p.drawText(QRectF(bottom.x() - (last ? 40 : 20), area.bottom() + 2, 40, fm.height()),
                   last ? Qt::AlignRight : Qt::AlignHCenter, QString::number(adc));
        p.setPen(QColor(220, 220, 220));
    }
    p.setPen(Qt::darkGray);
    p.drawText(QRectF(area.left(), area.bottom() + fm.height(), area.width(), fm.height()),
               Qt::AlignRight, QStringLiteral("ADC count"));
    p.drawText(QRectF(area.left() + 4, area.top(), area.width(), fm.height()), Qt::AlignLeft,
               QStringLiteral("W"));

    // A line needs two rows. They are joined in the order given, without sorting.
    if (table_.size() > 1) {
        QPainterPath line(at(table_.first()));
        for (const QPointF& v : table_)
            line.lineTo(at(v));
        p.setPen(QPen(QColor(0, 0, 160), 1.5));
        p.drawPath(line);
    }
    p.setPen(QPen(QColor(128, 0, 0), 1.5));
    // The brush is set only after the table's path is drawn; set earlier, it would fill the area
    // the path encloses.
    p.setBrush(QColor(255, 160, 0));
    for (const QPointF& v : points_)
        p.drawEllipse(at(v), 3, 3);
}

} // namespace merlow::widgets
