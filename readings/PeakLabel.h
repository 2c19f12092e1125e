#pragma once
// A held peak beside a live value; a click resets it.

#include <QLabel>

namespace merlow::readings {

class PeakLabel : public QLabel {
    Q_OBJECT
public:
    explicit PeakLabel(QWidget* parent = nullptr);

signals:
    void ResetAsked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace merlow::readings
