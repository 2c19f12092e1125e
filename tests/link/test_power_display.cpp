/*
 * Checks the way from a raw converter count to the texts and bars of the meter. A count goes
 * through the calibration table to watts, and forward and reflected watts together give the
 * standing wave ratio. The bars of forward and reflected power come from the counts and their
 * thresholds, not from the watts. ComposeMeterView joins these steps, so its expected values build
 * on the cases tested singly before it.
 */
#include "link/PowerDisplay.h"
#include "tests/support/WorkedExample.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace merlow;
using namespace merlow::link;

namespace {


QString Watts(int32_t count, const CalibrationRecord& r) {
    return FormatFixed(CountToWatts(count, r.Table), 2, '.');
}

} // namespace

TEST(CountToWatts, WorkedExamples) {
    const CalibrationRecord r = WorkedExampleConverted();
    EXPECT_FLOAT_EQ(CountToWatts(100, r.Table), 10.175f);
    EXPECT_EQ(Watts(100, r), "10.18");
    EXPECT_EQ(Watts(511, r), "128.88");
    EXPECT_EQ(Watts(1023, r), "130.00");
    EXPECT_EQ(CountToWatts(0, r.Table), 0.0f);

    CalibrationRecord steep = r;
    // Table entries are hundredths of a watt, 32 counts apart, with straight lines between them.
    // Count 1000 is 8 past entry 31 (count 992), so 9610 + 8 * 610 / 32 = 9762.5, which is 97.625
    // W. Past entry 31 the slope from 30 to 31 is carried on.
    steep.Table[30] = 9000;
    steep.Table[31] = 9610;
    EXPECT_FLOAT_EQ(CountToWatts(1000, steep.Table), 97.625f);
    EXPECT_EQ(Watts(1000, steep), "97.63");
    EXPECT_EQ(Watts(1023, steep), "102.01");
    EXPECT_EQ(CountToWatts(992, steep.Table), 96.10f);
    // 991 and 992 lie on the same slope as 992 and 993.
    EXPECT_NEAR(CountToWatts(992, steep.Table) - CountToWatts(991, steep.Table),
                CountToWatts(993, steep.Table) - CountToWatts(992, steep.Table), 1e-4);
    EXPECT_FLOAT_EQ(CountToWatts(1023, steep.Table), (9610 + 31 * 610 / 32.0f) / 100);
}

TEST(CountToWatts, CountsOutsideTheConverterRangePegAtTheEnds) {
    const CalibrationRecord r = WorkedExampleConverted();
    EXPECT_EQ(CountToWatts(-5, r.Table), CountToWatts(0, r.Table));
    EXPECT_EQ(CountToWatts(INT32_MIN, r.Table), CountToWatts(0, r.Table));
    EXPECT_EQ(CountToWatts(5000, r.Table), CountToWatts(1023, r.Table));
    EXPECT_EQ(CountToWatts(INT32_MAX, r.Table), CountToWatts(1023, r.Table));
}

TEST(Swr, RatioCases) {
    // With a = sqrt(reflected / forward) the ratio is (1 + a) / (1 - a): 4 W of 100 W gives a =
    // 0.2 and 1.2 / 0.8 = 1.5. Reflection equal to or above forward would divide by zero or turn
    // negative and is held at 99; no forward power gives 0.
    EXPECT_EQ(ComputeSwr(100, 4), 1.5f);
    EXPECT_EQ(ComputeSwr(100, 0), 1.0f);
    EXPECT_EQ(ComputeSwr(100, 100), 99.0f);
    EXPECT_EQ(ComputeSwr(100, 250), 99.0f);
    EXPECT_EQ(ComputeSwr(0, 5), 0.0f);
    EXPECT_EQ(ComputeSwr(100, -4), 1.0f) << "negative ratio counts as no reflection";
    EXPECT_EQ(ComputeSwr(-100, 4), 1.0f);
    // The quotient overflows a float to infinity here, and infinity over infinity would be NaN.
    EXPECT_FALSE(std::isnan(ComputeSwr(1e-45f, 1e30f)));
}

TEST(Bars, Levels) {
    std::array<int32_t, 12> thr{20, 40, 60, 80, 98, 112, 126, 140, 153, 166, 180, 193};
    EXPECT_EQ(BarLevel(98, thr), 5);
    EXPECT_EQ(BarLevel(111, thr), 5);
    EXPECT_EQ(BarLevel(19, thr), 0);
    EXPECT_EQ(BarLevel(1023, thr), 12);
    EXPECT_EQ(BarLevel(-3, std::array<int32_t, 12>{}), 0);
    EXPECT_EQ(BarLevel(0, std::array<int32_t, 12>{}), 12) << "no calibration fills the bar";
    std::array<int32_t, 12> unordered{10, 20, 30, 5, 50, 60, 70, 80, 90, 100, 110, 120};
    // The level is the position of the highest threshold reached, not the number reached: 7 passes
    // just the 5 in fourth place, yet gives 4.
    EXPECT_EQ(BarLevel(7, unordered), 4);

    EXPECT_EQ(SwrBarLevel(1.5f), 2);
    EXPECT_EQ(SwrBarLevel(1.0f), 0);
    EXPECT_EQ(SwrBarLevel(0.0f), 0);
    EXPECT_EQ(SwrBarLevel(1.01f), 1);
    EXPECT_EQ(SwrBarLevel(3.75f), 11);
    EXPECT_EQ(SwrBarLevel(99.0f), 12);
}

TEST(FormatFixed, RoundingAndDigits) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Halves round away from zero, six significant digits are kept before zeros fill up the
    // decimals (12345.678 becomes 12345.7, then 12345.70), and a result of zero loses its minus
    // sign. 9.995 gives 9.99 because the nearest double lies just below it.
    const Case cases[] = {
        {10.125, 2, "10.13"},        {10.175f, 2, "10.18"},      {128.875, 2, "128.88"},
        {0.0, 2, "0.00"},            {2.0, 1, "2.0"},            {0.2f, 2, "0.20"},
        {9.995, 2, "9.99"},          {9.999, 2, "10.00"},        {-10.125, 2, "-10.13"},
        {-0.001, 2, "0.00"},         {1234.5678, 2, "1234.57"},  {12345.678, 2, "12345.70"},
        {123456.78, 2, "123457.00"}, {1234567.8, 2, "1234570.00"}, {0.5, 0, "1"},
        {99.0, 2, "99.00"},          {0.07f, 2, "0.07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals, '.'), c.text) << c.value;
    EXPECT_EQ(FormatFixed(10.125, 2, ','), "10,13");
    EXPECT_EQ(FormatFixed(NAN, 2, '.'), "NAN");
}

TEST(ScaleLabels, FromWattsPerLed) {
    CalibrationRecord two, seven;
    // WattsLed counts tenths of a watt per bar step: 20 gives 2.0 for the first label and 12 * 2.0
    // = 24.0 for the last. RS shows a tenth of the R scale, so 7 starts it at 0.07.
    two.WattsLed = 20;
    seven.WattsLed = 7;
    const ScaleLabelTexts a = UpdateScaleLabels(two, two, '.');
    EXPECT_EQ(a.F[0], "2.0");
    EXPECT_EQ(a.F[11], "24.0");
    EXPECT_EQ(a.RS[0], "0.20");
    EXPECT_EQ(a.RS[11], "2.40");
    const ScaleLabelTexts b = UpdateScaleLabels(two, seven, '.');
    EXPECT_EQ(b.R[1], "1.4");
    EXPECT_EQ(b.R[11], "8.4");
    EXPECT_EQ(b.RS[0], "0.07");
    EXPECT_EQ(b.RS[11], "0.84");
    const ScaleLabelTexts none = UpdateScaleLabels({}, {}, '.');
    EXPECT_EQ(none.F[5], "0.0");
    EXPECT_EQ(none.RS[5], "0.00");
}

TEST(ComposeMeterView, LabelsCountersAndBars) {
    CalibrationRecord fwd = WorkedExampleConverted(), ref = WorkedExampleConverted();
    MeterView v = ComposeMeterView(100, 20, fwd, ref, '.');
    EXPECT_EQ(v.FwdText, "10.18 W");
    EXPECT_EQ(v.RefText, "2.00 W");
    EXPECT_EQ(v.FwdAdcText, "100");
    EXPECT_EQ(v.RefAdcText, "20");
    EXPECT_EQ(v.Bars[BarFwd], 5);
    EXPECT_EQ(v.Bars[BarRef], 1);
    EXPECT_EQ(v.Bars[BarRefS], 10);
    // The square root of 2.00 / 10.175 is about 0.443, and 1.443 / 0.557 gives 2.59.
    EXPECT_EQ(v.SwrText, "2.59");
    EXPECT_EQ(v.Bars[BarSwr], 7);

    // Forward 100 W and reflected 4 W by flat tables.
    CalibrationRecord flat100, flat4;
    flat100.Table.fill(10000);
    flat4.Table.fill(400);
    v = ComposeMeterView(500, 500, flat100, flat4, '.');
    EXPECT_EQ(v.SwrText, "1.50");
    EXPECT_EQ(v.Bars[BarSwr], 2);
    v = ComposeMeterView(500, 500, flat4, flat100, '.');
    EXPECT_EQ(v.SwrText, "99.00");
    EXPECT_EQ(v.Bars[BarSwr], 12);

    // No forward power: the labels stay empty whatever is reflected.
    v = ComposeMeterView(0, 900, fwd, ref, '.');
    EXPECT_TRUE(v.FwdText.isEmpty() && v.RefText.isEmpty() && v.SwrText.isEmpty());
    EXPECT_EQ(v.RefAdcText, "900");
    v = ComposeMeterView(-5, 3, fwd, ref, '.');
    // The counter shows the raw count, although the table lookup pegs it at 0.
    EXPECT_EQ(v.FwdAdcText, "-5");

    BlankMeterView(v);
    EXPECT_EQ(v.FwdAdcText, "----");
    EXPECT_EQ(v.RefAdcText, "----");
    EXPECT_EQ(v.Bars, (std::array<int, 4>{}));
}

TEST(ComposeMeterView, NoCalibrationLoaded) {
    const MeterView v = ComposeMeterView(512, 37, {}, {}, '.');
    EXPECT_EQ(v.FwdWatts, 0.0f);
    EXPECT_TRUE(v.FwdText.isEmpty() && v.SwrText.isEmpty());
    EXPECT_EQ(v.FwdAdcText, "512");
    // Thresholds of zero are reached by any count from 0 up, which fills these three bars, while
    // zero forward watts give a ratio of 0 and so an empty SWR bar.
    EXPECT_EQ(v.Bars[BarFwd], 12);
    EXPECT_EQ(v.Bars[BarRef], 12);
    EXPECT_EQ(v.Bars[BarRefS], 12);
    EXPECT_EQ(v.Bars[BarSwr], 0);
}
