#pragma once
// How a simulated ADC count moves over time: "fixed:N", "ramp:A:B:SECONDS"
// (A to B, then again), "sine:A:B:SECONDS" (between A and B) or
// "steps:A:B:N:SECONDS" (N levels from A to B, each held SECONDS, then again).

#include <QString>

#include <optional>

class PowerProfile {
public:
    static std::optional<PowerProfile> Parse(const QString& text);
    int CountAt(double seconds) const;

private:
    enum class Shape { Fixed, Ramp, Sine, Steps };
    Shape shape_ = Shape::Fixed;
    int low_ = 0;
    int high_ = 0;
    double period_ = 1; // Steps: the time each level is held
    int steps_ = 1;
};
