/*
 * Checks how the read_* functions turn ExportSettings text fields into values. Choice texts must
 * match exactly, case included, or the default is used. Column counts and atlas sizes are parsed
 * strictly and throw Error on bad text.
 */
#include "base/setting_choices.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantelle {
namespace {

TEST(SettingChoices, EveryChoiceTextReadsAsItsOwnValueAndOthersAsTheDefault)
{
    // A default-built ExportSettings reads as the texture-animation script, no culling and
    // automatic columns (nullopt).
    ExportSettings s;
    EXPECT_EQ(read_script_type(s), ScriptType::TextureAnim);
    EXPECT_EQ(read_cull_mode(s), CullMode::None);
    EXPECT_EQ(read_columns(s), std::nullopt);

    const struct {
        const char* text;
        ScriptType type;
    } types[] = {{"llSetTextureAnim", ScriptType::TextureAnim},
                 {"Manual UV", ScriptType::ManualUv},
                 {"manual uv", ScriptType::TextureAnim},
                 {"", ScriptType::TextureAnim}};
    for (const auto& r : types) {
        SCOPED_TRACE(r.text);
        // The same s is reused across rows, so each row changes only the field under test.
        s.script_type_var = r.text;
        EXPECT_EQ(read_script_type(s), r.type);
    }
    const struct {
        const char* text;
        CullMode mode;
    } modes[] = {{"None", CullMode::None},
                 {"Keep every X frame", CullMode::KeepEveryX},
                 {"Adaptive duplicate removal", CullMode::RemoveDuplicates},
                 {"keep every x frame", CullMode::None}};
    for (const auto& r : modes) {
        SCOPED_TRACE(r.text);
        s.cull_mode_var = r.text;
        EXPECT_EQ(read_cull_mode(s), r.mode);
    }
}

TEST(SettingChoices, NumbersAreReadStrictlyAndLimited)
{
    ExportSettings s;
    const struct {
        const char* text;
        std::optional<int> columns;
    } columns[] = {{"Auto", std::nullopt},
                   {"12", 12},
                   {" 7 ", 7},
                   {"0", 1},
                   {"-3", 1},
                   {"99999999999", std::numeric_limits<int>::max()}};
    // Columns read "Auto" as nullopt, raise 0 and negatives to 1, and cap numbers too large for
    // int at its maximum. Lowercase "auto", fractions and empty text throw.
    for (const auto& r : columns) {
        SCOPED_TRACE(r.text);
        s.columns_var = r.text;
        EXPECT_EQ(read_columns(s), r.columns);
    }
    for (const char* bad : {"auto", "2.5", ""}) {
        SCOPED_TRACE(bad);
        s.columns_var = bad;
        EXPECT_THROW(read_columns(s), Error);
    }

    const struct {
        const char* text;
        int size;
    } sizes[] = {{"512", 512}, {"1", 1}, {"65536", 65536}};
    // Atlas sizes are accepted from 1 to 65536 inclusive. Unlike columns, out-of-range values
    // throw instead of being clamped, and a unit suffix throws too.
    for (const auto& r : sizes) {
        s.size_var = r.text;
        EXPECT_EQ(read_atlas_size(s), r.size);
    }
    for (const char* bad : {"0", "65537", "1024px", "-512"}) {
        SCOPED_TRACE(bad);
        s.size_var = bad;
        EXPECT_THROW(read_atlas_size(s), Error);
    }
}

} // namespace
} // namespace vantelle
