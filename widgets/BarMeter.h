#pragma once
// A 12-segment bar meter that fills upwards: green, yellow and red groups of
// four segments; level 0..12.

#include <QWidget>

namespace merlow::widgets {

class BarMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSegments = 12;

    explicit BarMeter(QWidget* parent = nullptr);
    int Level() const { return level_; }
    void SetLevel(int level);

    // Where segment n (1 at the bottom) lies in a bar of this height; the
    // scale labels beside a bar line up with these.
    static QRect SegmentRect(int n, int width, int height);

    QSize sizeHint() const override { return {25, 201}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int level_ = 0;
};

} // namespace merlow::widgets
