// Power in dBm as the window shows it beside the watts.
#include "readings/DbmText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace merlow::readings;

TEST(DbmText, TenTimesTheLogOfMilliwattsWithOneDecimal) {
    const struct {
        float watts;
        QChar separator;
        QString text;
    } cases[] = {
        {0.001f, '.', "0.0 dBm"},
        {1, '.', "30.0 dBm"},
        {10, '.', "40.0 dBm"},
        {10.175f, '.', "40.1 dBm"},
        {0.5f, '.', "27.0 dBm"},
        {1500, '.', "61.8 dBm"},
        {2.5e-4f, '.', "-6.0 dBm"},
        {1e-6f, '.', "-30.0 dBm"},
        {0.000999f, '.', "0.0 dBm"}, // -0.004 dBm: no negative zero
        {0.5f, ',', "27,0 dBm"},
        {0, '.', "-\u221e dBm"},
        {-5, '.', "-\u221e dBm"}, // no power to take the logarithm of
        {std::numeric_limits<float>::quiet_NaN(), '.', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DbmText(c.watts, c.separator), c.text) << c.watts;
}
