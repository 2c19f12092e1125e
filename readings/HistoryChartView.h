#pragma once
// The history graph's view: the chart, and what the mouse asks of it. The
// wheel zooms the time around the pointer, a drag with the left button moves
// the time, and the pointer's place is reported for the readout; the window
// decides what follows.

#include <QColor>
#include <QList>
#include <QtCharts/QChartView>

#include <utility>

namespace merlow::readings {

class HistoryChartView : public QChartView {
    Q_OBJECT
public:
    explicit HistoryChartView(QChart* chart, QWidget* parent = nullptr);

    // Times (milliseconds since 1970) where no reading came: painted over
    // as bands, so that the lines break there instead of ramping across.
    void SetGaps(QList<std::pair<double, double>> gaps);
    const QList<std::pair<double, double>>& Gaps() const { return gaps_; }
    static inline const QColor kGapColour = QColor(232, 232, 232);

signals:
    // Around the time `atMs`, the shown span times `factor` (< 1 zooms in).
    void ZoomAsked(double atMs, double factor);
    // The shown times moved by `deltaMs` (later when positive).
    void PanAsked(double deltaMs);
    // The pointer over the plot, at the time `atMs`; outside it, Left().
    void PointerAt(double atMs);
    void PointerLeft();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    // The time at a point of the view, in milliseconds since 1970.
    double TimeAt(const QPointF& pos) const;
    bool OnPlot(const QPointF& pos) const;
    bool dragging_ = false;
    double dragX_ = 0;
    QList<std::pair<double, double>> gaps_;
};

} // namespace merlow::readings
