/*
 * Feeds tables of text to the parser for one number field and to the parser for a whole meter
 * line, and compares verdicts and values. A line is $$F, the forward count, R, the reflected count
 * and a carriage return, with nothing before or after. Values are compared only for accepted rows,
 * so what a refused text leaves in the outputs is not fixed here.
 */
#include "link/MeterFrame.h"

#include <gtest/gtest.h>

using namespace merlow;
using namespace merlow::link;

TEST(IntegerField, AcceptsAndRejects) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // A field is spaces, at most one sign, an optional hexadecimal prefix and digits up to the
    // very end. Hexadecimal keeps to the signed range too: $80000000 is refused and does not wrap
    // to INT32_MIN.
    const Case cases[] = {
        {"512", true, 512},          {"  512", true, 512},       {"+7", true, 7},
        {"-5", true, -5},            {"$1F", true, 31},          {"x1f", true, 31},
        {"X10", true, 16},           {"0x10", true, 16},         {"0X7fffffff", true, INT32_MAX},
        {"-$10", true, -16},         {"007", true, 7},           {"2147483647", true, INT32_MAX},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},    {"$80000000", false, 0},    {"", false, 0},
        {" ", false, 0},             {"-", false, 0},            {"$", false, 0},
        {"0x", false, 0},            {"512 ", false, 0},         {"5 12", false, 0},
        {"1e3", false, 0},           {"12a", false, 0},          {"+-1", false, 0},
        {"\t512", false, 0},         {" \t512", false, 0},       {"\v512", false, 0},
    };
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(ParseIntegerField(c.text, value), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(MeterLine, Frames) {
    struct Case {
        const char* line;
        bool ok;
        int32_t fwd, ref;
    };
    const Case cases[] = {
        {"$$F512R37\r", true, 512, 37},   {"$$F 512R37\r", true, 512, 37},
        {"$$F-5R0\r", true, -5, 0},       {"$$F$1FR0\r", true, 31, 0},
        {"$$F512R37 \r", false, 0, 0},    {"$$FR37\r", false, 0, 0},
        {"$$F512\r", false, 0, 0},        {"$F512R37\r", false, 0, 0},
        {"\n$$F512R37\r", false, 0, 0},   {"$$F512R\r", false, 0, 0},
        {"$$F512R37", false, 0, 0},       {"$$F1R2R3\r", false, 0, 0},
        {"$$F\t512R37\r", false, 0, 0},  {"$$F512R\t37\r", false, 0, 0},
    };
    for (const Case& c : cases) {
        // 99 is in no accepted row, so an output left unwritten shows as a mismatch.
        int32_t fwd = 99, ref = 99;
        EXPECT_EQ(ParseMeterLine(QByteArray(c.line), fwd, ref), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(fwd, c.fwd);
            EXPECT_EQ(ref, c.ref);
        }
    }
}
