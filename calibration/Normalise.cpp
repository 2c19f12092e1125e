/*
 * Turns entered pairs of count and power into a table with one power every 32 counts, then finds
 * the counts at which the LEDs light. Normalise() runs the steps in order: Validate() refuses
 * unusable points, SegmentPoints() picks those to draw lines between, BuildTable() interpolates,
 * and ComputeLedThresholds() inverts the finished table. The records are written only at the end,
 * so a refusal leaves both as they were.
 */
#include "calibration/Normalise.h"

#include "base/Int32Math.h"

#include <optional>
#include <vector>

namespace merlow::calibration {
namespace {

const QString kAbortTail = QStringLiteral("\n\rData cannot be processed.  Press Abort :");

NormaliseResult Refusal(const QString& text, MessageButtons button) {
    NormaliseResult r;
    r.Message = text;
    r.Button = button;
    return r;
}

// a(r) and w(r) of rows r = 1..32, any other row reading as ADC 0.
struct Rows {
    const CalibrationRecord& rec;
    int32_t a(int r) const { return r >= 1 && r <= kCalPointCount ? rec.Points[r - 1].ADC : 0; }
    int32_t w(int r) const { return r >= 1 && r <= kCalPointCount ? rec.Points[r - 1].Watts : 0; }
};

// Sets k to the last row from 2 up with a count; row 1 alone does not make data. Order is checked
// from row 3 against row 2, so equal neighbours pass and leading zeros pass, but a gap does not:
// counts 0, 100, 0, 200 fail at the second 0.
std::optional<NormaliseResult> Validate(const Rows& e, int& k) {
    k = 0;
    for (int r = kCalPointCount; r >= 2 && k == 0; --r)
        if (e.a(r) != 0)
            k = r;
    if (k == 0)
        return Refusal(QStringLiteral("No ADC data  - Press OK to continue"), MessageButtons::Ok);
    if (k < 6)
        return Refusal(QStringLiteral("You have only %1 calibration points\n\r  - Press Abort :").arg(k),
                       MessageButtons::Abort);
    for (int n = 3; n <= k; ++n) {
        if (e.a(n) < e.a(n - 1))
            return Refusal(QStringLiteral("ADC value %1 is less than ADC value %2").arg(n).arg(n - 1) +
                               kAbortTail,
                           MessageButtons::Abort);
        if (e.w(n) < e.w(n - 1))
            return Refusal(QStringLiteral("Watts value %1 is less than Watts value %2").arg(n).arg(n - 1) +
                               kAbortTail,
                           MessageButtons::Abort);
    }
    return std::nullopt;
}

// The points that segments are drawn between: row 1, then rows 2..32, except
// that rows left uncaptured (ADC 0) before the first captured row are passed
// over, so a forgotten row 2 is interpolated across instead of ending the
// table at its first target.
std::vector<CalPoint> SegmentPoints(const Rows& e) {
    std::vector<CalPoint> points{{e.a(1), e.w(1)}};
    int r = 2;
    while (r <= kCalPointCount && e.a(r) == 0)
        ++r;
    if (r > kCalPointCount)
        r = 2;
    for (; r <= kCalPointCount; ++r)
        points.push_back({e.a(r), e.w(r)});
    return points;
}

// Each step t is interpolated between the last point at or below it and the first above: from
// (100, 1000) to (200, 3000), t = 128 gives 1000 + 28 * 2000 / 100 = 1560. S carries the latest
// segment's rise on once more, here 3000 + 2000 = 5000, for the first step past the points.
std::array<int32_t, kTableSize> BuildTable(const std::vector<CalPoint>& p, int32_t wk) {
    auto a = [&](std::size_t m) { return m < p.size() ? p[m].ADC : 0; };
    std::array<int32_t, kTableSize> table{}; // table[0] is (0, 0)
    int32_t S = 0;
    int j = 2;
    for (; j <= kTableSize; ++j) {
        const int32_t t = 32 * (j - 1);
        std::size_t m = 1;
        while (a(m) != 0 && a(m) <= t)
            ++m;
        if (a(m) == 0) {
            table[j - 1] = S;
            break;
        }
        const CalPoint lo = p[m - 1], hi = p[m];
        // Only row 1 can share its ADC count with the next row; such a
        // segment has no width and gives its lower end's power.
        const int32_t width = Sub32(hi.ADC, lo.ADC);
        table[j - 1] = width == 0 ? lo.Watts
                                  : Add32(lo.Watts, Div32(Mul32(Sub32(t, lo.ADC), Sub32(hi.Watts, lo.Watts)), width));
        S = Add32(hi.Watts, Sub32(hi.Watts, lo.Watts));
    }
    // The remaining steps stay level, and no lower than the last captured power wk. The test also
    // keeps out the case where the loop ran to its end and j is past the table.
    if (j < kTableSize) {
        const int32_t L = std::max(table[j - 1], wk);
        for (int i = j + 1; i <= kTableSize; ++i)
            table[i - 1] = L;
    }
    return table;
}

} // namespace

// Row i of N must stand for count 32 * i, as Normalise() leaves it. With v = 1000 and rows 0, 320,
// 640, 960, 2000, the first LED falls between rows 3 and 4: 96 + 40 * 32 / 1040 = 97. A power that
// no row exceeds gives the last row's count.
LedThresholdSet ComputeLedThresholds(const CalibrationRecord& N, int divisor) {
    auto T = [&](int i) { return N.Points[i].Watts; };
    const int32_t v = Div32(Mul32(N.WattsLed, 10), divisor);
    LedThresholdSet set{};
    for (int n = 1; n <= kLedCount; ++n) {
        const int32_t b = Mul32(n, v);
        int32_t threshold = 32 * (kTableSize - 1);
        for (int i = 1; i < kTableSize; ++i) {
            if (T(i) > b) {
                const int32_t rise = Sub32(T(i), T(i - 1));
                threshold = 32 * (i - 1);
                if (rise != 0)
                    threshold = Add32(threshold, Div32(Mul32(Sub32(b, T(i - 1)), 32), rise));
                break;
            }
        }
        set[n - 1] = threshold;
    }
    return set;
}

NormaliseResult Normalise(CalibrationRecord& E, CalibrationRecord& N) {
    const Rows e{E};
    int k = 0;
    if (auto failure = Validate(e, k))
        return *failure;

    const auto table = BuildTable(SegmentPoints(e), e.w(k));
    CalibrationRecord normalised = N;
    for (int i = 0; i < kTableSize; ++i)
        normalised.Points[i] = {32 * i, table[i]};
    normalised.WattsLed = E.WattsLed;
    normalised.WattsdB = E.WattsdB;
    normalised.MismatchWatts = E.MismatchWatts;
    normalised.Comment = E.Comment;

    NormaliseResult result;
    result.Ok = true;
    // Both calls read WattsLed and the rows from the copy, so those must be set first.
    result.Thresholds = ComputeLedThresholds(normalised, 1);
    result.ThresholdsX10 = ComputeLedThresholds(normalised, 10);
    N = normalised;
    E.Table = table;
    E.LedThresholds = result.Thresholds;
    E.LedThresholdsX10 = result.ThresholdsX10;
    return result;
}

} // namespace merlow::calibration
