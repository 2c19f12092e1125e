/*
 * Turns a left click on the label into ResetAsked(), leaving the resetting itself to whoever is
 * connected to the signal.
 */
#include "readings/PeakLabel.h"

#include <QMouseEvent>

namespace merlow::readings {

PeakLabel::PeakLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Peak hold - click to reset"));
}

void PeakLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit ResetAsked();
    QLabel::mousePressEvent(event);
}

} // namespace merlow::readings
