#pragma once
// How long a tooltip stays before it hides: 7000 ms for every widget that
// sets no time of its own. Qt has no such setting for the application; a
// widget's own tooltip duration is set the first time it is asked for a tip.

#include <QObject>

namespace merlow::app {

class ToolTipPause : public QObject {
    Q_OBJECT
public:
    static constexpr int kHideMs = 7000;
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the pause on `app`, which owns it.
void InstallToolTipPause(QObject* app);

} // namespace merlow::app
