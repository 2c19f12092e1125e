/*
 * Pins the arithmetic and the refusals of Normalise, which turns entered rows of ADC count and
 * watts into a table of 32 powers, 32 counts apart, and derives two sets of twelve LED thresholds
 * from that table. Success puts table and thresholds in the entered record and the table as points
 * in the second one; a refusal leaves both as they were. Expected values use integer division,
 * which drops the fraction.
 */
#include "calibration/Normalise.h"

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::calibration;

namespace {

CalibrationRecord Entered(std::initializer_list<CalPoint> rows, int32_t wattsLed = 20) {
    CalibrationRecord e;
    int r = 0;
    for (const CalPoint& p : rows)
        e.Points[r++] = p;
    e.WattsLed = wattsLed;
    e.WattsdB = 40;
    e.MismatchWatts = 40;
    return e;
}

const std::initializer_list<CalPoint> kWorkedExample = {
    {0, 0}, {100, 1000}, {200, 2500}, {300, 4500}, {400, 7000}, {500, 10000}};

} // namespace

TEST(Normalise, WorkedExample) {
    CalibrationRecord e = Entered(kWorkedExample), n;
    e.Reserved = 77;
    SetCommentText(e, "bench");
    const NormaliseResult r = Normalise(e, n);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    // Entry j is the power at ADC count 32 * j, interpolated between the rows around it: entry 4
    // is at 128, so 1000 + 28 * 1500 / 100 = 1420. Entry 16 is at 512, past the last row at 500,
    // and from there on every entry is 13000.
    const std::array<int32_t, 32> table = {0,     320,   640,   960,   1420,  1900,  2380,  2980,
                                           3620,  4260,  5000,  5800,  6600,  7480,  8440,  9400,
                                           13000, 13000, 13000, 13000, 13000, 13000, 13000, 13000,
                                           13000, 13000, 13000, 13000, 13000, 13000, 13000, 13000};
    EXPECT_EQ(e.Table, table);
    // Threshold i is the ADC count for a power of 200 * (i + 1), ten times WattsLed per step,
    // interpolated in the table. The fifth step is 1000, between 960 at 96 and 1420 at 128: 96 +
    // 40 * 32 / 460 = 98. The X10 set does the same with steps of 20.
    const LedThresholdSet normal = {20, 40, 60, 80, 98, 112, 126, 140, 153, 166, 180, 193};
    const LedThresholdSet x10 = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24};
    EXPECT_EQ(r.Thresholds, normal);
    EXPECT_EQ(r.ThresholdsX10, x10);
    EXPECT_EQ(e.LedThresholds, normal);
    EXPECT_EQ(e.LedThresholdsX10, x10);
    for (int j = 0; j < 32; ++j)
        EXPECT_EQ(n.Points[j], (CalPoint{32 * j, table[j]}));
    EXPECT_EQ(n.WattsLed, 20);
    EXPECT_EQ(n.WattsdB, 40);
    EXPECT_EQ(CommentText(n), "bench");
    EXPECT_EQ(n.Reserved, 0) << "never set in the normalised view";
    EXPECT_EQ(e.Reserved, 77);
    EXPECT_EQ(e.Points[5], (CalPoint{500, 10000})) << "entered points stay";
}

TEST(Normalise, LastRowAtTheTarget) {
    CalibrationRecord e = Entered(
        {{0, 0}, {100, 1000}, {200, 2500}, {300, 4500}, {400, 7000}, {512, 10000}}), n;
    ASSERT_TRUE(Normalise(e, n).Ok);
    EXPECT_EQ(e.Table[13], 7428);
    EXPECT_EQ(e.Table[14], 8285);
    EXPECT_EQ(e.Table[15], 9142);
    EXPECT_EQ(e.Table[16], 13000) << "the row at the last ADC count gets S, not its own power";
    EXPECT_EQ(e.Table[31], 13000);
}

TEST(Normalise, ValidationMessages) {
    struct Case {
        const char* name;
        CalibrationRecord e;
        const char* message;
        MessageButtons button;
    };
    CalibrationRecord gap = Entered({{0, 0}, {50, 100}, {60, 200}, {70, 300}, {80, 400}, {90, 500},
                                     {0, 600}, {100, 700}, {110, 800}, {120, 900}});
    // Row 1 does not count as captured data, so {7, 500} alone is no data. Messages number rows
    // from 1, and where one row fails on both columns the ADC message is the one given.
    const Case cases[] = {
        {"nothing captured", Entered({{7, 500}}), "No ADC data  - Press OK to continue",
         MessageButtons::Ok},
        {"five rows", Entered({{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}}),
         "You have only 5 calibration points\n\r  - Press Abort :", MessageButtons::Abort},
        {"uncaptured row between", gap,
         "ADC value 7 is less than ADC value 6\n\rData cannot be processed.  Press Abort :",
         MessageButtons::Abort},
        {"watts out of order", Entered({{0, 0}, {10, 100}, {20, 300}, {30, 200}, {40, 400}, {50, 500}}),
         "Watts value 4 is less than Watts value 3\n\rData cannot be processed.  Press Abort :",
         MessageButtons::Abort},
        {"both out of order", Entered({{0, 0}, {10, 100}, {20, 300}, {15, 200}, {40, 400}, {50, 500}}),
         "ADC value 4 is less than ADC value 3\n\rData cannot be processed.  Press Abort :",
         MessageButtons::Abort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CalibrationRecord e = c.e, n;
        // Odd contents in n, so that a write before the refusal would show, even one that only
        // cleared it.
        n.Reserved = 5;
        n.Points[3] = {1, 2};
        const CalibrationRecord eBefore = e, nBefore = n;
        const NormaliseResult r = Normalise(e, n);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Message, c.message);
        EXPECT_EQ(r.Button, c.button);
        EXPECT_EQ(e, eBefore);
        EXPECT_EQ(n, nBefore);
    }
    CalibrationRecord six = Entered({{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}, {50, 5}}), n;
    EXPECT_TRUE(Normalise(six, n).Ok) << "six rows pass";
}

TEST(Normalise, EqualNeighboursAndRowOne) {
    // Rows 2 and 3 are equal: the order check refuses only a smaller value, and the segment
    // without width must not lead to a division. Entry 4, at 128, comes from rows 3 and 4 and is
    // 1280.
    CalibrationRecord e = Entered({{0, 500}, {100, 1000}, {100, 1000}, {200, 2000}, {300, 3000},
                                   {400, 4000}}), n;
    ASSERT_TRUE(Normalise(e, n).Ok);
    EXPECT_EQ(e.Table[0], 0) << "always 0 whatever row 1 holds";
    EXPECT_EQ(e.Table[1], 500 + 32 * 500 / 100) << "row 1's power is the first segment's lower end";
    EXPECT_EQ(e.Table[4], 1000 + 28 * 1000 / 100);
}

TEST(Normalise, RowsBeyond992FillTheTableByInterpolation) {
    CalibrationRecord e = Entered({{0, 0}, {200, 1000}, {400, 2000}, {600, 3000}, {800, 4000},
                                   {1000, 5000}, {1023, 6000}}), n;
    ASSERT_TRUE(Normalise(e, n).Ok);
    // The last entry is at count 992, between the rows at 800 and 1000, which gives 4960. No entry
    // reaches the last row at 1023, so none gets the value used past the rows.
    EXPECT_EQ(e.Table[31], 4000 + 192 * 1000 / 200);
    EXPECT_EQ(e.Table[30], 4000 + 160 * 1000 / 200);
}

TEST(Normalise, ThresholdCorners) {
    CalibrationRecord zero = Entered(kWorkedExample, 0), n;
    ASSERT_TRUE(Normalise(zero, n).Ok);
    for (int32_t t : zero.LedThresholds)
        EXPECT_EQ(t, zero.LedThresholds[0]) << "WattsLed 0 gives twelve equal thresholds";

    // The steps are 4000, 8000, 12000 and so on. The third falls between entries 15 and 16 and
    // gives 503; from the fourth on they lie above the table's top of 13000 and get 992, the count
    // of the last entry.
    CalibrationRecord big = Entered(kWorkedExample, 400);
    const NormaliseResult r = Normalise(big, n);
    EXPECT_EQ(r.Thresholds[11], 992) << "a power never reached";
    EXPECT_EQ(r.Thresholds[3], 992) << "16000 is never reached";
    EXPECT_EQ(r.Thresholds[2], 480 + (12000 - 9400) * 32 / (13000 - 9400));
    EXPECT_EQ(r.ThresholdsX10[11], 288 + (4800 - 4260) * 32 / (5000 - 4260));

    // A step that equals the table's top (13000) is never exceeded.
    CalibrationRecord top = Entered(kWorkedExample, 1300);
    EXPECT_EQ(Normalise(top, n).Thresholds[0], 992) << "reached is not exceeded";
}

TEST(Normalise, OpenCasesNeverDivideByZero) {
    // Row 2 not captured: interpolated across, from row 1 to row 3.
    CalibrationRecord missing = Entered({{0, 0}, {0, 0}, {100, 1000}, {200, 2500}, {300, 4500},
                                         {400, 7000}, {500, 10000}}), n;
    // The zero in row 2 is not less than row 1's, so the order check lets it through.
    ASSERT_TRUE(Normalise(missing, n).Ok);
    EXPECT_EQ(missing.Table[1], 320);
    EXPECT_EQ(missing.Table[15], 9400);
    EXPECT_EQ(missing.Table[16], 13000);

    // Row 1 at row 2's ADC count (only a file made elsewhere holds that):
    // the segment without width gives row 1's power.
    CalibrationRecord same = Entered({{100, 300}, {100, 1000}, {200, 2500}, {300, 4500},
                                      {400, 7000}, {500, 10000}});
    ASSERT_TRUE(Normalise(same, n).Ok);
    EXPECT_EQ(same.Table[1], 300);
    EXPECT_EQ(same.Table[3], 300);
    // Count 128 is past both rows at 100, so normal interpolation starts from row 2 and gives
    // 1420.
    EXPECT_EQ(same.Table[4], 1000 + 28 * 1500 / 100);

    CalibrationRecord negative = Entered(kWorkedExample, -20);
    EXPECT_TRUE(Normalise(negative, n).Ok) << "negative LED steps stay defined";
}
