#pragma once
// The strip that says the SWR alarm has tripped: when, and the worst SWR
// since. Hidden until then; a click on it, or Esc in its window, says the
// alarm has been seen.

#include <QFrame>

class QLabel;

namespace merlow::readings {

class AlarmStrip : public QFrame {
    Q_OBJECT
public:
    explicit AlarmStrip(QWidget* parent = nullptr);

    // Shows the strip with the alarm's time (local) and worst SWR.
    void ShowAlarm(qint64 trippedAtMs, float worstSwr, QChar decimalSeparator);
    // A line under the alarm's (what was done about it); empty: none.
    void SetNote(const QString& note);
    QString Text() const;

signals:
    void Acknowledged();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ShowText();

    QLabel* text_;
    QString alarm_, note_;
};

} // namespace merlow::readings
