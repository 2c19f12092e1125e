#pragma once
// A status bar pane with the local short date and short time.

#include <QLabel>
#include <QTimer>

namespace merlow {

class TClockPane : public QLabel {
    Q_OBJECT
public:
    explicit TClockPane(QWidget* parent = nullptr);

private:
    void Tick();
    QTimer timer_;
};

} // namespace merlow
