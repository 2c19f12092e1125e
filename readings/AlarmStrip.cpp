/*
 * Builds a red banner that stays hidden until an alarm is shown on it. The alarm line and the note
 * are stored apart and joined in one place, so either can change without losing the other. A left
 * click and Esc end in the same signal. The strip does not hide itself on that signal: whoever
 * listens has to.
 */
#include "readings/AlarmStrip.h"

#include "link/PowerDisplay.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>

namespace merlow::readings {

AlarmStrip::AlarmStrip(QWidget* parent) : QFrame(parent), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("BenchAlarmStrip"));
    // The meter panel's raised border, in the alarm's colours.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    // Without this a child widget leaves its background unpainted, and the red set below would not
    // show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::red);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    QFont f = text_->font();
    f.setBold(true);
    text_->setFont(f);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(text_);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click or press Esc to acknowledge the alarm"));
    // Esc anywhere in the window while the strip shows: a shortcut works only
    // while its widget is visible.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &AlarmStrip::Acknowledged);
    hide();
}

void AlarmStrip::ShowAlarm(qint64 trippedAtMs, float worstSwr, QChar decimalSeparator) {
    const QString time = QDateTime::fromMSecsSinceEpoch(trippedAtMs).toString(QStringLiteral("HH:mm:ss"));
    alarm_ = QStringLiteral("SWR alarm at %1 - worst SWR %2 - click or Esc to acknowledge")
                 .arg(time, link::FormatFixed(worstSwr, 2, decimalSeparator));
    ShowText();
    show();
}

// Works while the strip is hidden too, and does not show it. The note stays through later alarms
// until it is replaced or set empty.
void AlarmStrip::SetNote(const QString& note) {
    note_ = note;
    ShowText();
}

void AlarmStrip::ShowText() { text_->setText(note_.isEmpty() ? alarm_ : alarm_ + u'\n' + note_); }

QString AlarmStrip::Text() const { return text_->text(); }

// The label leaves presses on its plain text unhandled, so a click on the words arrives here as
// well.
void AlarmStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit Acknowledged();
    QFrame::mousePressEvent(event);
}

} // namespace merlow::readings
