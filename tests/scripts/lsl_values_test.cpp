/*
 * Pins the text helpers used to write scripts: texture names made from file names, escaping for
 * string literals and comments, fixed-point numbers and durations, and the filling of
 * placeholders.
 */
#include "scripts/lsl_values.h"
#include "scripts/template_fill.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantelle {
namespace {

TEST(LslTextureName, DropsOnlyTheLastExtension)
{
    struct Row {
        const char* file_name;
        const char* texture_name;
    };
    // Only the part after the last dot is dropped, so a dot inside the stem stays, and a name
    // without a dot is unchanged.
    const Row table[] = {
        {"walk_sl_atlas_1024x1024_part_01.png", "walk_sl_atlas_1024x1024_part_01"},
        {"walk.v2_sl_atlas_1024x1024_part_01.png", "walk.v2_sl_atlas_1024x1024_part_01"},
        {"archive.tar.gz", "archive.tar"},
        // Scripts are UTF-8: a byte that is not valid UTF-8 becomes '?', as on upload.
        {"w\xFF"
         "alk_sl_atlas.png",
         "w?alk_sl_atlas"},
        {"caf\xC3\xA9\xC3.png", "caf\xC3\xA9?"},
        {"no_extension", "no_extension"}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.file_name);
        EXPECT_EQ(lsl_texture_name(r.file_name), r.texture_name);
    }
}

TEST(LslEscape, MakesNamesSafeInStringsAndComments)
{
    struct Row {
        const char* raw;
        const char* escaped;
    };
    // Each backslash and quote gains a backslash, and a newline becomes \n. A CR followed by LF
    // gives a single \n, and a lone CR gives \n as well. Bytes above ASCII pass through unchanged.
    const Row table[] = {{"plain name", "plain name"},
                         {"a\\b", "a\\\\b"},
                         {"say \"hi\"", "say \\\"hi\\\""},
                         {"two\nlines", "two\\nlines"},
                         {"crlf\r\nbreak", "crlf\\nbreak"},
                         {"lone\rcr", "lone\\ncr"},
                         {"\\\"\n", "\\\\\\\"\\n"},
                         {"gr\xC3\xB6\xC3\x9F"
                          "e",
                          "gr\xC3\xB6\xC3\x9F"
                          "e"}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.escaped);
        EXPECT_EQ(lsl_escape(r.raw), r.escaped);
    }
}

TEST(LslNumbers, FixedNotationIsCorrectlyRoundedFromTheExactDouble)
{
    struct Row {
        double value;
        int decimals;
        const char* text;
    };
    // 0.0625 and 1.1875 are exact in binary, so they are true ties and round to the even digit,
    // giving 0.062 and 1.188.
    const Row table[] = {
        {10.0, 3, "10.000"},
        {0.1, 3, "0.100"},
        {12.3456, 3, "12.346"},
        {23.976, 3, "23.976"},
        {0.0625, 3, "0.062"},
        {1.0625, 3, "1.062"},
        {1.1875, 3, "1.188"}, // an exact tie going up to the even digit
        {1.0005, 3, "1.000"}, // just below the half in binary, though 1000.5 after scaling
        {2.0005, 3, "2.001"}, // just above the half in binary
        {1e20, 3, "100000000000000000000.000"}, // never an exponent
        {0.00004, 4, "0.0000"},
        {6.4, 4, "6.4000"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(lsl_fixed(r.value, r.decimals), r.text);
    }
}

TEST(LslNumbers, DurationsUseTheUnroundedRate)
{
    struct Row {
        int count;
        double rate;
        const char* text;
    };
    // A duration is the count divided by the rate, with four decimals. So 64 / 12.3456 is 5.18403,
    // which gives 5.1840. The rate rounded to three decimals, 12.346, would give 5.18386, or
    // 5.1839.
    const Row table[] = {{17, 12.5, "1.3600"},    {5, 3.0, "1.6667"},    {2, 24.0, "0.0833"},
                         {64, 12.3456, "5.1840"}, {64, 0.1, "640.0000"}, {64, 10.0, "6.4000"}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(lsl_duration(r.count, r.rate), r.text);
    }
    // The rate itself is written with three decimals.
    EXPECT_EQ(lsl_fps(12.3456), "12.346");
}

TEST(FillTemplate, ReplacesNamedPlaceholdersInOnePass)
{
    // A value that looks like a placeholder stays as it is.
    EXPECT_EQ(fill_template("\u00ABa\u00BB-\u00ABb\u00BB-\u00ABa\u00BB",
                            {{"a", "\u00ABb\u00BB"}, {"b", "2"}}),
              "\u00ABb\u00BB-2-\u00ABb\u00BB");
    // Placeholders are names between « and ». A name with no value throws std::logic_error, and so
    // does an opening « with no closing ».
    EXPECT_THROW(fill_template("x \u00ABmissing\u00BB y", {{"a", "1"}}), std::logic_error);
    EXPECT_THROW(fill_template("x \u00ABunclosed", {}), std::logic_error);
}

} // namespace
} // namespace vantelle
