#pragma once
// A four-digit seven-segment counter: yellow segments on a dark field with
// an olive border; shows a count or "----".

#include <QLCDNumber>

namespace merlow {

class TLedCounter : public QLCDNumber {
    Q_OBJECT
public:
    explicit TLedCounter(QWidget* parent = nullptr);
    void SetText(const QString& text);
    QString Text() const { return text_; }

private:
    QString text_;
};

} // namespace merlow
