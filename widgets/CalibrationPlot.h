#pragma once
// Watts against ADC count: the entered points as markers and the normalised
// table as a line, so that a mistyped row stands out.

#include <QPointF>
#include <QVector>
#include <QWidget>

namespace merlow::widgets {

class CalibrationPlot : public QWidget {
    Q_OBJECT
public:
    explicit CalibrationPlot(QWidget* parent = nullptr);
    // x: ADC count, y: watts. An empty table draws the points alone.
    void SetData(const QVector<QPointF>& points, const QVector<QPointF>& table);
    QSize sizeHint() const override { return {260, 170}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<QPointF> points_;
    QVector<QPointF> table_;
};

} // namespace merlow::widgets
