/*
 * Checks that read_script turns scripts written by make_script, make_multi_atlas_controller and
 * the manual UV makers into a ScriptPlan. The plan holds the script kind, the face, and per
 * texture its name without ".png", its TextureAnim, the sleep before animating and, for the
 * controller, how long each atlas plays. Texture names with quotes, backslashes and commas must
 * survive the round trip, as must CRLF line ends and ALL_SIDES. Any script altered from what the
 * program writes must be refused with a message that starts with the script's file name.
 */
#include "inworld/script_reading.h"

#include "base/error.h"
#include "scripts/manual_uv_script.h"
#include "scripts/multi_atlas_controller.h"
#include "scripts/texture_anim_script.h"

#include <gtest/gtest.h>

#include <string>

namespace vantelle {
namespace {

ExportSettings settings_with(const char* face, const char* fps)
{
    ExportSettings settings;
    settings.face_var = face;
    settings.fps_var = fps;
    return settings;
}

TEST(ReadScript, ReadsTheProgramsTextureAnimScriptsInEveryMode)
{
    struct Row {
        const char* mode;
        AnimMode expected;
    };
    const Row table[] = {{"basic", AnimMode::Loop},
                         {"pingpong", AnimMode::PingPong},
                         {"oneshot", AnimMode::OneShot}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.mode);
        // A quote and a backslash in the name check that the script's string escaping is undone
        // when read back.
        const std::string text = make_script(r.mode, {"walk \"x\"\\y_sl_atlas_1024x768.png"},
                                             {{4, 3, 10}}, settings_with("2", "12.5"));
        const ScriptPlan plan = read_script(text, "walk.lsl");
        EXPECT_EQ(plan.kind, ScriptKind::TextureAnim);
        EXPECT_EQ(plan.face, 2);
        ASSERT_EQ(plan.textures.size(), 1u);
        const ScriptedTexture& t = plan.textures.front();
        // Only the ".png" suffix is dropped; the quote and the backslash come back as they were
        // written.
        EXPECT_EQ(t.texture_name, "walk \"x\"\\y_sl_atlas_1024x768");
        EXPECT_EQ(t.anim.mode, r.expected);
        EXPECT_EQ(std::tuple(t.anim.sizex, t.anim.sizey, t.anim.start, t.anim.length),
                  std::tuple(4, 3, 0, 10));
        EXPECT_DOUBLE_EQ(t.anim.rate, 12.5);
        // The texture-anim script calls llSetTexture before animating, which the plan records as a
        // 0.2 s sleep.
        EXPECT_DOUBLE_EQ(t.sleep_before_anim, 0.2);
        EXPECT_FALSE(t.duration);
    }
}

TEST(ReadScript, ReadsWindowsLineEndsAndAllSides)
{
    std::string text =
        make_script("basic", {"a.png"}, {{2, 2, 4}}, settings_with("ALL_SIDES", "10"));
    std::string crlf;
    for (const char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const ScriptPlan plan = read_script(crlf, "a.lsl");
    EXPECT_EQ(plan.face, ALL_SIDES_FACE);
    EXPECT_EQ(plan.textures.front().texture_name, "a");
}

TEST(ReadScript, ReadsTheControllersAtlasesInOrderWithTheirDurations)
{
    const std::string text = make_multi_atlas_controller(
        {"w_part_01.png", "w, \"2\".png"}, {{4, 4, 16}, {3, 2, 5}}, settings_with("0", "8"));
    const ScriptPlan plan = read_script(text, "w_multi_atlas_controller.lsl");
    EXPECT_EQ(plan.kind, ScriptKind::Controller);
    EXPECT_EQ(plan.face, 0);
    ASSERT_EQ(plan.textures.size(), 2u);
    EXPECT_EQ(plan.textures[0].texture_name, "w_part_01");
    EXPECT_EQ(plan.textures[1].texture_name, "w, \"2\"");
    EXPECT_EQ(std::tuple(plan.textures[1].anim.sizex, plan.textures[1].anim.sizey,
                         plan.textures[1].anim.length),
              std::tuple(3, 2, 5));
    for (const ScriptedTexture& t : plan.textures) {
        EXPECT_EQ(t.anim.mode, AnimMode::OneShot);
        EXPECT_DOUBLE_EQ(t.anim.rate, 8.0);
        EXPECT_DOUBLE_EQ(t.sleep_before_anim, 0.0); // the controller does not call llSetTexture
    }
    // Each atlas plays its frame count at the script's rate: 16 / 8 = 2.0 s and 5 / 8 = 0.625 s.
    EXPECT_DOUBLE_EQ(plan.textures[0].duration.value(), 2.0);
    EXPECT_DOUBLE_EQ(plan.textures[1].duration.value(), 0.625);
}

TEST(ReadScript, ReadsTheManualUvControllersAtlasesWithoutDurations)
{
    const std::string text = make_manual_uv_multi_atlas_controller(
        {"m_part_01.png", "m_part_02.png"}, {{4, 4, 16}, {3, 2, 5}}, settings_with("3", "6"));
    const ScriptPlan plan = read_script(text, "m_manual_uv_multi_atlas_controller.lsl");
    EXPECT_EQ(plan.kind, ScriptKind::ManualUvController);
    EXPECT_EQ(plan.face, 3);
    ASSERT_EQ(plan.textures.size(), 2u);
    EXPECT_EQ(plan.textures[1].texture_name, "m_part_02");
    EXPECT_EQ(std::tuple(plan.textures[1].anim.sizex, plan.textures[1].anim.sizey,
                         plan.textures[1].anim.length),
              std::tuple(3, 2, 5));
    EXPECT_DOUBLE_EQ(plan.textures[0].anim.rate, 6.0);
    // The manual UV controller sets no per-atlas duration, so the plan leaves it empty.
    EXPECT_FALSE(plan.textures[0].duration);
}

TEST(ReadScript, ReadsTheManualUvModes)
{
    const char* modes[] = {"basic", "pingpong", "oneshot"};
    const AnimMode expected[] = {AnimMode::Loop, AnimMode::PingPong, AnimMode::OneShot};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(modes[i]);
        const ScriptPlan plan = read_script(
            make_manual_uv_script(modes[i], {"m.png"}, {{5, 2, 9}}, settings_with("1", "4")),
            "m.lsl");
        EXPECT_EQ(plan.kind, ScriptKind::ManualUv);
        EXPECT_EQ(plan.textures.front().anim.mode, expected[i]);
        EXPECT_EQ(plan.textures.front().anim.length, 9);
        // Manual UV scripts have no sleep before the first frame.
        EXPECT_DOUBLE_EQ(plan.textures.front().sleep_before_anim, 0.0);
    }
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    // A pattern not found in the script fails here, so a row cannot pass by testing the unaltered
    // script.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(ReadScript, RefusesScriptsThatAreNotTheProgramsNamingThem)
{
    const std::string ours =
        make_script("basic", {"a.png"}, {{4, 2, 8}}, settings_with("ALL_SIDES", "10"));
    struct Row {
        const char* what;
        std::string text;
    };
    // Each row differs from the program's own output in just one way, or is not its output at all.
    // Examples: 9 frames do not fit 4 x 2 cells, a rate of 0 is refused, and removing the
    // llSetTexture call is refused.
    const Row table[] = {
        {"someone else's", "default { state_entry() { llSetTextureAnim(ANIM_ON | LOOP, ALL_SIDES, "
                           "4, 2, 0, 8, 10); } }"},
        {"empty", ""},
        {"smooth flags", replaced(ours, "ANIM_ON | LOOP,", "ANIM_ON | SMOOTH | LOOP,")},
        {"more frames than cells", replaced(ours, "FRAME_COUNT = 8;", "FRAME_COUNT = 9;")},
        {"no rate", replaced(ours, "float FPS = 10.000;", "float SPEED = 10.000;")},
        {"zero rate", replaced(ours, "float FPS = 10.000;", "float FPS = 0.0;")},
        {"a face that is no number", replaced(ours, "FACE = ALL_SIDES;", "FACE = 1x;")},
        {"texture set another way", replaced(ours, "llSetTexture(TEXTURE_NAME, FACE);", "")},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        try {
            read_script(r.text, "other.lsl");
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            // Whichever check fails, the message starts with the script's file name, so the user
            // knows which file was refused.
            EXPECT_EQ(std::string(e.what()).rfind("other.lsl is not a script Vantelle wrote", 0),
                      0u)
                << e.what();
        }
    }
}

} // namespace
} // namespace vantelle
