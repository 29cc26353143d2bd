/*
 * Compares the whole output of each LSL script builder with golden files, then checks rules that
 * span several builders. A set of Atlases values feeds build(), which passes them to one of four
 * builders with settings that hold only the face and FPS texts. Further tests check three more
 * things. Both controllers switch atlases with no sleeping call, and in the order off, texture,
 * on. FPS text becomes a three-decimal rate with a fallback and a floor. An infinite rate, or a
 * list of names and layouts that is empty or mismatched, throws Error.
 */
#include "base/error.h"
#include "scripts/manual_uv_script.h"
#include "scripts/multi_atlas_controller.h"
#include "scripts/script_writer.h"
#include "scripts/texture_anim_script.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::read_file_bytes;
using testing_support::test_data_dir;

// Reads "<name>.lsl" from the test data. A missing or empty file is reported, and the empty text
// is still returned, so the comparison that follows fails as well.
std::string golden(const std::string& name)
{
    const std::string text = read_file_bytes(test_data_dir() / "scripts" / (name + ".lsl"));
    EXPECT_FALSE(text.empty()) << "missing golden file " << name;
    return text;
}

// One export's worth of builder inputs.
struct Atlases {
    // Atlas file names, parallel to layouts: one ChunkLayout per name.
    std::vector<std::string> names;
    std::vector<ChunkLayout> layouts;
    // Face and FPS are kept as raw text, as a user would type them; the builders parse them.
    std::string face;
    std::string fps;
};

// Three atlases whose last layout is smaller. The face is ALL_SIDES and the FPS is 10, the same
// rate as the default, which lets the FPS test swap only the FPS line of this golden.
const Atlases WALK = {{"walk_sl_atlas_1024x1024_part_01.png", "walk_sl_atlas_1024x1024_part_02.png",
                       "walk_sl_atlas_1024x1024_part_03.png"},
                      {{8, 8, 64}, {8, 8, 64}, {4, 4, 16}},
                      "ALL_SIDES",
                      "10"};
// One atlas with a dot in its stem, a numeric face and a rate that must be rounded to three
// decimals.
const Atlases DOTTED = {{"walk.v2_sl_atlas_512x256.png"}, {{3, 3, 7}}, "3", "12.3456"};
// Backslash, quote, line break and a text that looks like a placeholder, all in one name.
const Atlases ESCAPED = {{"quote\"back\\slash\n\u00ABface\u00BB.png", "plain_part_02.png"},
                         {{5, 4, 17}, {2, 1, 2}},
                         "0",
                         "12.5"};
// In each of the last two layouts, the third value is below the product of the first two.
const Atlases ODD3 = {{"run_part_01.png", "run_part_02.png", "run_part_03.png"},
                      {{8, 8, 64}, {7, 5, 33}, {3, 1, 2}},
                      "5",
                      "12.3456"};
const Atlases FPS3 = {
    {"hop_part_01.png", "hop_part_02.png"}, {{5, 1, 5}, {2, 2, 3}}, "ALL_SIDES", "3"};
// FPS "-5" is below the floor, so it is written as 0.100, as the FPS table shows.
const Atlases FLOOR2 = {
    {"slow_part_01.png", "slow_part_02.png"}, {{8, 8, 64}, {2, 1, 2}}, "1", "-5"};

// Only the face and FPS are set; the script type and mode flags stay at their defaults, because
// the builders are called directly.
ExportSettings settings_for(const Atlases& a)
{
    ExportSettings s;
    s.face_var = a.face;
    s.fps_var = a.fps;
    return s;
}

enum class Builder { TextureAnim, ManualUv, Controller, ManualUvController };

// The mode is used only by the two single-atlas builders; both controllers ignore it. The final
// return is reached only for a value outside the enum.
std::string build(Builder builder, const char* mode, const Atlases& a)
{
    const ExportSettings s = settings_for(a);
    switch (builder) {
    case Builder::TextureAnim: return make_script(mode, a.names, a.layouts, s);
    case Builder::ManualUv: return make_manual_uv_script(mode, a.names, a.layouts, s);
    case Builder::Controller: return make_multi_atlas_controller(a.names, a.layouts, s);
    case Builder::ManualUvController:
        return make_manual_uv_multi_atlas_controller(a.names, a.layouts, s);
    }
    return {};
}

TEST(ScriptTemplates, WholeTextsMatchTheGoldenFiles)
{
    struct Row {
        const char* golden;
        Builder builder;
        const char* mode;
        const Atlases* atlases;
    };
    // "Basic" with a capital letter and "" both produce the one-shot goldens, so a mode key must
    // match exactly and any other key plays once.
    const Row table[] = {
        {"anim_basic_walk", Builder::TextureAnim, "basic", &WALK},
        {"anim_pingpong_walk", Builder::TextureAnim, "pingpong", &WALK},
        {"anim_oneshot_walk", Builder::TextureAnim, "oneshot", &WALK},
        {"anim_oneshot_walk", Builder::TextureAnim, "Basic", &WALK}, // unknown keys play once
        {"anim_basic_dotted_face3", Builder::TextureAnim, "basic", &DOTTED},
        {"manual_uv_basic_walk", Builder::ManualUv, "basic", &WALK},
        {"manual_uv_pingpong_walk", Builder::ManualUv, "pingpong", &WALK},
        {"manual_uv_oneshot_walk", Builder::ManualUv, "oneshot", &WALK},
        {"manual_uv_oneshot_walk", Builder::ManualUv, "", &WALK},
        {"manual_uv_oneshot_dotted_face3", Builder::ManualUv, "oneshot", &DOTTED},
        {"manual_uv_pingpong_escaped_face0", Builder::ManualUv, "pingpong", &ESCAPED},
        {"anim_controller_walk3", Builder::Controller, "", &WALK},
        {"anim_controller_escaped2", Builder::Controller, "", &ESCAPED},
        {"anim_controller_odd3", Builder::Controller, "", &ODD3},
        {"anim_controller_fps3", Builder::Controller, "", &FPS3},
        {"anim_controller_floor2", Builder::Controller, "", &FLOOR2},
        {"manual_uv_controller_walk3", Builder::ManualUvController, "", &WALK},
        {"manual_uv_controller_escaped2", Builder::ManualUvController, "", &ESCAPED},
        {"manual_uv_controller_odd3", Builder::ManualUvController, "", &ODD3},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.golden << ", mode \"" << r.mode << "\"");
        EXPECT_EQ(build(r.builder, r.mode, *r.atlases), golden(r.golden));
    }
}

// A sleeping call while switching atlases leaves the whole atlas on the face, unanimated, for the
// sleep; some atlases play for less than that.
TEST(ScriptTemplates, ControllersSwitchAtlasesWithoutSleeping)
{
    // Calls that must not appear in either controller's text.
    const char* const sleeping[] = {"llSetTexture(", "llSetLinkTexture(", "llSetPrimitiveParams(",
                                    "llSetLinkPrimitiveParams(", "llSleep("};
    for (const Atlases* a : {&WALK, &ESCAPED, &ODD3, &FPS3, &FLOOR2}) {
        for (Builder b : {Builder::Controller, Builder::ManualUvController}) {
            SCOPED_TRACE(testing::Message()
                         << a->names.front() << ", builder " << static_cast<int>(b));
            const std::string text = build(b, "", *a);
            for (const char* call : sleeping)
                EXPECT_EQ(text.find(call), std::string::npos) << call;
        }
        // The texture goes on between switching the animation off, which lets an identical grid
        // start again, and on.
        const std::string text = build(Builder::Controller, "", *a);
        const std::size_t off = text.find("llSetTextureAnim(FALSE, FACE,");
        const std::size_t texture = text.find("PRIM_TEXTURE,\n            FACE,\n            "
                                              "texture_name,");
        const std::size_t on = text.find("llSetTextureAnim(ANIM_ON, FACE, columns, rows,");
        ASSERT_NE(off, std::string::npos);
        ASSERT_NE(texture, std::string::npos);
        ASSERT_NE(on, std::string::npos);
        // Switching the animation off first lets a grid identical to the previous atlas start
        // again when it is switched on.
        EXPECT_LT(off, texture);
        EXPECT_LT(texture, on);
    }
}

TEST(ScriptTemplates, FpsTextsBecomeThreeDecimalRates)
{
    struct Row {
        const char* fps_text;
        const char* written;
    };
    // Worked cases. "12.3456" rounds to 12.346, and "1.0625" is written 1.062, so this tie is not
    // rounded up. "0", "-5", "0.05", "nan" and "-inf" are all floored to 0.100. Unparsable "abc",
    // "" and "1,5" fall back to 10.000. Spaces around the number are accepted.
    const Row table[] = {{"abc", "10.000"},      {"", "10.000"},      {"0", "0.100"},
                         {"-5", "0.100"},        {"0.05", "0.100"},   {"120", "120.000"},
                         {"12.3456", "12.346"},  {"1.0625", "1.062"}, {"nan", "0.100"},
                         {" 23.976 ", "23.976"}, {"1e3", "1000.000"}, {"-inf", "0.100"},
                         {"1,5", "10.000"}};
    // The base golden holds the line for 10 FPS. Each row replaces only that line, so any other
    // difference in the text fails the row.
    const std::string base = golden("anim_basic_walk");
    const std::string fps_line = "float FPS = 10.000;";
    ASSERT_NE(base.find(fps_line), std::string::npos);
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << "FPS text \"" << r.fps_text << "\"");
        Atlases a = WALK;
        a.fps = r.fps_text;
        std::string expected = base;
        expected.replace(expected.find(fps_line), fps_line.size(),
                         std::string("float FPS = ") + r.written + ";");
        EXPECT_EQ(build(Builder::TextureAnim, "basic", a), expected);
    }
}

TEST(ScriptTemplates, InfiniteFpsIsRefusedByEveryBuilder)
{
    // "1e400" overflows a double to infinity, so it is refused like the infinities written out in
    // words.
    for (const char* text : {"inf", "Infinity", " +INF ", "1e400"}) {
        Atlases a = WALK;
        a.fps = text;
        for (Builder b : {Builder::TextureAnim, Builder::ManualUv, Builder::Controller,
                          Builder::ManualUvController}) {
            SCOPED_TRACE(testing::Message()
                         << "FPS text \"" << text << "\", builder " << static_cast<int>(b));
            try {
                build(b, "basic", a);
                ADD_FAILURE() << "no Error thrown";
            } catch (const Error& e) {
                // Every builder refuses with the same message.
                EXPECT_STREQ(e.what(), "FPS must be a finite number.");
            }
        }
    }
}

TEST(ScriptTemplates, EmptyOrMismatchedAtlasListsAreRefused)
{
    // Default settings. The three calls get empty lists, one name with no layout, and two names
    // with one layout.
    const ExportSettings s;
    EXPECT_THROW(make_script("basic", {}, {}, s), Error);
    EXPECT_THROW(make_manual_uv_script("basic", {"a.png"}, {}, s), Error);
    EXPECT_THROW(make_multi_atlas_controller({"a.png", "b.png"}, {{1, 1, 1}}, s), Error);
}

} // namespace
} // namespace vantelle
