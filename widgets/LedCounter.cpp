/*
 * Shows a short text in LCD cells and remembers it, replacing one that is too long with the
 * overflow mark.
 */
#include "widgets/LedCounter.h"

namespace merlow::widgets {

LedCounter::LedCounter(QWidget* parent) : QLCDNumber(kDigits, parent) {
    setSegmentStyle(QLCDNumber::Flat);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);
    // Without this the Window colour set below would not be painted behind the segments.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(20, 20, 10));
    p.setColor(QPalette::WindowText, QColor(255, 230, 0));
    p.setColor(QPalette::Light, QColor(128, 128, 0));
    p.setColor(QPalette::Dark, QColor(128, 128, 0));
    setPalette(p);
    setFixedSize(78, 32);
    SetText(QStringLiteral("----"));
}

void LedCounter::SetText(const QString& text) {
    const QString shown = text.size() > kDigits ? kOverflowMark : text;
    // What is shown is compared, not what was passed: "12345" followed by "12346" gives the mark
    // twice and redraws once.
    if (shown == text_)
        return;
    text_ = shown;
    display(shown);
}

} // namespace merlow::widgets
