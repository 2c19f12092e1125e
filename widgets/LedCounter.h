#pragma once
// A four-digit seven-segment counter: yellow segments on a dark field with
// an olive border; shows a count or "----". A count that needs more cells
// than the counter has shows the overflow mark: four cells would show only
// its last digits, a wrong number.

#include <QLCDNumber>

namespace merlow::widgets {

class LedCounter : public QLCDNumber {
    Q_OBJECT
public:
    static constexpr int kDigits = 4;
    static inline const QString kOverflowMark = QStringLiteral("OFL");

    explicit LedCounter(QWidget* parent = nullptr);
    void SetText(const QString& text);
    // What the cells show.
    QString Text() const { return text_; }

private:
    QString text_;
};

} // namespace merlow::widgets
