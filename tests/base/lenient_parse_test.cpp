/*
 * Pins down three number readers with tables: safe_int and safe_float return the given fallback
 * for text they cannot read, while parse_strict_int throws Error for anything but a whole decimal
 * number.
 */
#include "base/lenient_parse.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantelle {
namespace {

TEST(SafeInt, TruncatesTowardZeroAndFallsBackOnAnythingElse)
{
    struct Row {
        const char* text;
        long long expected;
    };
    // safe_int reads the text as a real, truncates toward zero and clamps to the long long range,
    // so "9.3e18" gives the maximum. It falls back on infinities, NaN, hex, commas, inner spaces
    // and "1e400".
    const Row table[] = {
        {"12.9", 12},
        {"-2.7", -2},
        {"1e2", 100},
        {"  7  ", 7},
        {"", 1},
        {"abc", 1},
        {"1,5", 1},
        {"inf", 1},
        {"-Infinity", 1},
        {"nan", 1},
        {"+3", 3},
        {".5", 0},
        {"5.", 5},
        {".", 1},
        {"1e", 1},
        {"1e+1", 10},
        {"0x10", 1},
        {"1 2", 1},
        {"1e400", 1},
        {"9.3e18", std::numeric_limits<long long>::max()},
        {"-1e19", std::numeric_limits<long long>::min()},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(safe_int(r.text, 1), r.expected);
    }
}

TEST(SafeFloat, ReadsDecimalRealsIgnoringTheLocale)
{
    struct Row {
        const char* text;
        double expected;
    };
    // Unlike safe_int, out-of-range exponents saturate instead of falling back: "1e400" gives
    // HUGE_VAL, "1e-400" gives 0, and infinity words are read.
    const Row table[] = {
        {"1.5", 1.5},    {" -0.25\t", -0.25}, {"2E3", 2000.0},        {"1e-2", 0.01},
        {"1,5", 9.0},    {"", 9.0},           {"ten", 9.0},           {"1e400", HUGE_VAL},
        {"1e-400", 0.0}, {"-INF", -HUGE_VAL}, {"infinity", HUGE_VAL}, {"1.2.3", 9.0},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(safe_float(r.text, 9.0), r.expected);
    }
    // NaN is checked separately because NaN never compares equal, even to itself.
    EXPECT_TRUE(std::isnan(safe_float("NaN", 9.0)));
}

TEST(ParseStrictInt, AcceptsOnlyWholeNumbers)
{
    EXPECT_EQ(parse_strict_int(" 42 ", "Start frame"), 42);
    EXPECT_EQ(parse_strict_int("-3", "Start frame"), -3);
    for (const char* bad : {"", "4.0", "Auto", "1e2", "12abc", "- 3", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse_strict_int(bad, "Start frame"), Error);
    }
}

} // namespace
} // namespace vantelle
