#include "app/ToolTipPause.h"

#include <QEvent>
#include <QWidget>

namespace merlow::app {

// Seen before the widget shows its tip; a tip the widget does not show
// goes on to its parent, which is seen in turn.
bool ToolTipPause::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->toolTipDuration() < 0)
            widget->setToolTipDuration(kHideMs);
    }
    return false;
}

void InstallToolTipPause(QObject* app) { app->installEventFilter(new ToolTipPause(app)); }

} // namespace merlow::app
