#pragma once
// A number box for a length held in thousandths of a millimetre and shown in
// millimetres or inches. It keeps the exact length it was given until the
// user types another, so switching units or showing a length the box rounds
// (a margin in inches) never changes the length by itself.

#include "printing/PrintConfig.h"

#include <QDoubleSpinBox>

#include <cstdint>

namespace merlow::printing {

class LengthBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    LengthBox(int32_t minimum, int32_t maximum, QWidget* parent = nullptr);

    int32_t Length() const { return length_; }
    void SetLength(int32_t length);
    void SetUnits(MeasurementUnits units);

signals:
    void LengthEdited(); // by the user, not by SetLength or SetUnits

private:
    void Show();
    double PerUnit() const; // thousandths of a millimetre in one shown unit

    int32_t length_ = 0;
    int32_t minimum_, maximum_;
    MeasurementUnits units_ = MeasurementUnits::Default;
    bool showing_ = false;
};

} // namespace merlow::printing
