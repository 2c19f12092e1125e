#include "readings/HistoryChartView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtCharts/QChart>

#include <cmath>

namespace merlow::readings {

HistoryChartView::HistoryChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
    setMouseTracking(true);
    setRenderHint(QPainter::Antialiasing, false); // thin lines, many points: plain is faster and as legible
    setDragMode(QGraphicsView::NoDrag);
    setRubberBand(QChartView::NoRubberBand);
}

// A pixel of grace around the plot: the newest reading sits on its edge.
bool HistoryChartView::OnPlot(const QPointF& pos) const {
    return chart()->plotArea().adjusted(-1, -1, 1, 1).contains(chart()->mapFromScene(mapToScene(pos.toPoint())));
}

double HistoryChartView::TimeAt(const QPointF& pos) const {
    QChart* c = chart();
    if (c->series().isEmpty())
        return 0;
    return c->mapToValue(c->mapFromScene(mapToScene(pos.toPoint())), c->series().first()).x();
}

void HistoryChartView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    if (steps == 0 || !OnPlot(event->position())) {
        event->ignore();
        return;
    }
    // One notch of a wheel (120) is a fifth more or less.
    emit ZoomAsked(TimeAt(event->position()), std::pow(1.2, -steps / 120.0));
    event->accept();
}

void HistoryChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnPlot(event->position())) {
        dragging_ = true;
        dragX_ = event->position().x();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void HistoryChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    if (dragging_) {
        const double width = chart()->plotArea().width();
        const double before = TimeAt(QPointF(dragX_, pos.y()));
        const double now = TimeAt(pos);
        dragX_ = pos.x();
        if (width > 0 && now != before)
            emit PanAsked(before - now); // the graph follows the hand: dragging right shows earlier times
    }
    if (OnPlot(pos))
        emit PointerAt(TimeAt(pos));
    else
        emit PointerLeft();
    QChartView::mouseMoveEvent(event);
}

void HistoryChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        unsetCursor();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void HistoryChartView::SetGaps(QList<std::pair<double, double>> gaps) {
    if (gaps == gaps_)
        return;
    gaps_ = std::move(gaps);
    viewport()->update();
}

// A band over the plot from the last reading before a gap to the first after
// it, a pixel short of each so that the lines' ends stay in sight.
void HistoryChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    QChart* c = chart();
    if (gaps_.isEmpty() || c->series().isEmpty())
        return;
    const QRectF plot = c->mapRectToScene(c->plotArea());
    painter->save();
    painter->setClipRect(plot);
    for (const auto& [from, to] : gaps_) {
        const double left = c->mapToScene(c->mapToPosition(QPointF(from, 0), c->series().first())).x() + 1;
        const double right = c->mapToScene(c->mapToPosition(QPointF(to, 0), c->series().first())).x() - 1;
        if (right > left)
            painter->fillRect(QRectF(left, plot.top(), right - left, plot.height()), kGapColour);
    }
    painter->restore();
}

void HistoryChartView::leaveEvent(QEvent* event) {
    emit PointerLeft();
    QChartView::leaveEvent(event);
}

} // namespace merlow::readings
