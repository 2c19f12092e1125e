#pragma once
// A status bar pane with the local short date and short time.

#include <QLabel>
#include <QTimer>

namespace merlow::widgets {

class ClockPane : public QLabel {
    Q_OBJECT
public:
    explicit ClockPane(QWidget* parent = nullptr);

private:
    void Tick();
    QTimer timer_;
};

} // namespace merlow::widgets
