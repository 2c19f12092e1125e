#pragma once
// A status bar pane with the local short date and short time.

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace merlow::widgets {

class ClockPane : public QLabel {
    Q_OBJECT
public:
    explicit ClockPane(QWidget* parent = nullptr);

    // `at` in `locale`'s short date and short time. The short time has no
    // seconds, even where the locale's has them (Qt's C locale: "HH:mm:ss").
    static QString Text(const QDateTime& at, const QLocale& locale);

private:
    void Tick();
    QTimer timer_;
};

} // namespace merlow::widgets
