// How a frequency is named: its band and its megahertz.

#include "radio/Bands.h"

#include <gtest/gtest.h>

using namespace merlow::radio;

TEST(Bands, NamesTheBandOfAFrequency) {
    EXPECT_EQ(BandOf(14205000)->name, "20 m");
    EXPECT_EQ(BandOf(1800000)->name, "160 m");
    EXPECT_EQ(BandOf(432100000)->name, "70 cm");
    EXPECT_EQ(BandOf(10120000)->name, "30 m");
    EXPECT_EQ(BandOf(11000000), nullptr);
    EXPECT_EQ(MegahertzText(14205000), "14.205 MHz");
    EXPECT_EQ(MegahertzText(10120000), "10.120 MHz");
}
