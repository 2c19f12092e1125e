/*
 * Shows a length in millimetres or inches while length_ keeps the exact thousandths of a
 * millimetre. Show() refreshes the box from length_, and only a user's edit goes the other way.
 */
#include "printing/internal/LengthBox.h"

#include <cmath>

namespace merlow::printing {

LengthBox::LengthBox(int32_t minimum, int32_t maximum, QWidget* parent)
    : QDoubleSpinBox(parent), minimum_(minimum), maximum_(maximum) {
    // Without this, valueChanged would come with each key typed and half-typed numbers would
    // become lengths.
    setKeyboardTracking(false);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        if (showing_)
            return;
        length_ = int32_t(std::lround(value * PerUnit()));
        emit LengthEdited();
    });
    Show();
}

// The profile's "default" units are millimetres here.
double LengthBox::PerUnit() const { return units_ == MeasurementUnits::Inches ? 25400.0 : 1000.0; }

void LengthBox::SetLength(int32_t length) {
    length_ = length;
    Show();
}

void LengthBox::SetUnits(MeasurementUnits units) {
    units_ = units;
    Show();
}

void LengthBox::Show() {
    // The setters below can emit valueChanged, and this flag keeps the rounded value out of
    // length_. A length of 21400 shows as 0.843 in, which would come back as 21412.
    showing_ = true;
    const bool inches = units_ == MeasurementUnits::Inches;
    // Decimals go first because the range and the value are rounded to them.
    setDecimals(inches ? 3 : 2);
    setSingleStep(inches ? 0.1 : 1.0);
    setSuffix(inches ? QStringLiteral(" in") : QStringLiteral(" mm"));
    setRange(minimum_ / PerUnit(), maximum_ / PerUnit());
    setValue(length_ / PerUnit());
    showing_ = false;
}

} // namespace merlow::printing
