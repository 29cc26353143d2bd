/*
 * Checks the advice shown after an export, which names the one script to put in the prim. Each
 * table row fills ExportSettings, gets the script names from script_file_names, and compares
 * placement_guidance's lines in two ways. The first way uses the settings, the atlas count and the
 * script names. The second uses only the list of files an export wrote, atlas images first and
 * then scripts. The rows cover one or several single-atlas scripts, no script, split exports that
 * need a controller, and the Manual UV rate notice.
 */
#include "scripts/placement_guidance.h"

#include "base/constants.h"
#include "scripts/script_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelle {
namespace {

// Shared start of the first advice line; each row appends the script name or the list of
// alternatives.
const std::string ONE_SCRIPT = "Put one script in the prim: ";
// Expected second line whenever a Manual UV export runs at 60 FPS; the 47.5 row spells its text
// out because the rate appears inside the sentence.
const std::string MANUAL_UV_60 =
    "Manual UV scripts step at most about 45 frames a second in-world (their timer runs at the "
    "simulator's frame rate), so this animation plays slower than its 60 FPS.";

TEST(PlacementGuidance, NamesTheOneScriptToPutInThePrim)
{
    // script_type picks the script family, the three flags are the ticked modes, atlases is the
    // number of atlas parts, fps is the rate as typed text, and lines is the whole expected
    // advice.
    struct Row {
        const char* what;
        std::string_view script_type;
        bool basic, pingpong, oneshot;
        std::size_t atlases;
        const char* fps;
        std::vector<std::string> lines;
    };
    // The rate rows fix the threshold: a Manual UV rate of 45 gets no notice but 47.5 does, so
    // only rates above 45 are warned about. Texture animation at 60 stays silent, and "inf" gets
    // only the script line.
    const Row table[] = {
        {"one atlas, one script",
         SCRIPT_TYPE_TEXTURE_ANIM,
         true,
         false,
         false,
         1,
         "10",
         {ONE_SCRIPT + "walk_basic_loop.lsl."}},
        {"one atlas, two scripts",
         SCRIPT_TYPE_TEXTURE_ANIM,
         true,
         false,
         true,
         1,
         "10",
         {ONE_SCRIPT + "walk_basic_loop.lsl or walk_one_shot.lsl. They are alternatives; a prim "
                       "plays one texture animation at a time."}},
        {"one atlas, three scripts",
         SCRIPT_TYPE_TEXTURE_ANIM,
         true,
         true,
         true,
         1,
         "10",
         {ONE_SCRIPT + "walk_basic_loop.lsl, walk_ping_pong.lsl or walk_one_shot.lsl. They are "
                       "alternatives; a prim plays one texture animation at a time."}},
        {"one atlas, no script",
         SCRIPT_TYPE_TEXTURE_ANIM,
         false,
         false,
         false,
         1,
         "10",
         {"This export has no script: tick Basic loop, Ping-pong or One-shot to get one."}},
        // The single scripts are written beside the controller but cannot play a split export.
        {"two atlases",
         SCRIPT_TYPE_TEXTURE_ANIM,
         true,
         true,
         false,
         2,
         "10",
         {ONE_SCRIPT +
          "walk_multi_atlas_controller.lsl. It plays the 2 atlases in turn; the single-atlas "
          "scripts cannot play a split export."}},
        {"two atlases, no single script",
         SCRIPT_TYPE_MANUAL_UV,
         false,
         false,
         false,
         2,
         "10",
         {ONE_SCRIPT +
          "walk_manual_uv_multi_atlas_controller.lsl. It plays the 2 atlases in turn; the "
          "single-atlas scripts cannot play a split export."}},
        {"Manual UV at 30 FPS",
         SCRIPT_TYPE_MANUAL_UV,
         true,
         false,
         false,
         1,
         "30",
         {ONE_SCRIPT + "walk_manual_uv_basic_loop.lsl."}},
        {"Manual UV at exactly 45 FPS",
         SCRIPT_TYPE_MANUAL_UV,
         true,
         false,
         false,
         1,
         "45",
         {ONE_SCRIPT + "walk_manual_uv_basic_loop.lsl."}},
        {"Manual UV at 60 FPS",
         SCRIPT_TYPE_MANUAL_UV,
         true,
         false,
         false,
         1,
         "60",
         {ONE_SCRIPT + "walk_manual_uv_basic_loop.lsl.", MANUAL_UV_60}},
        {"Manual UV controller at 60 FPS",
         SCRIPT_TYPE_MANUAL_UV,
         false,
         true,
         false,
         3,
         "60",
         {ONE_SCRIPT +
              "walk_manual_uv_multi_atlas_controller.lsl. It plays the 3 atlases in turn; the "
              "single-atlas scripts cannot play a split export.",
          MANUAL_UV_60}},
        {"Manual UV at 47.5 FPS",
         SCRIPT_TYPE_MANUAL_UV,
         true,
         false,
         false,
         1,
         "47.5",
         {ONE_SCRIPT + "walk_manual_uv_basic_loop.lsl.",
          "Manual UV scripts step at most about 45 frames a second in-world (their timer runs at "
          "the simulator's frame rate), so this animation plays slower than its 47.5 FPS."}},
        // The viewer plays llSetTextureAnim itself, at any rate.
        {"texture animation at 60 FPS",
         SCRIPT_TYPE_TEXTURE_ANIM,
         true,
         false,
         false,
         1,
         "60",
         {ONE_SCRIPT + "walk_basic_loop.lsl."}},
        // An FPS the export refuses is its failure, not advice.
        {"Manual UV at an infinite FPS",
         SCRIPT_TYPE_MANUAL_UV,
         true,
         false,
         false,
         1,
         "inf",
         {ONE_SCRIPT + "walk_manual_uv_basic_loop.lsl."}},
    };
    // SCOPED_TRACE tags any failure with the row's label.
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        ExportSettings s;
        s.script_type_var = r.script_type;
        s.script_basic_var = r.basic;
        s.script_pingpong_var = r.pingpong;
        s.script_oneshot_var = r.oneshot;
        s.fps_var = r.fps;
        // The names come from the same function the writer uses, so the guidance is checked
        // against exactly what an export would name.
        const std::vector<std::string> scripts = script_file_names("walk", r.atlases, s);
        // First overload: the settings, the atlas count and the script names are given directly.
        EXPECT_EQ(placement_guidance(s, r.atlases, scripts), r.lines);

        // The same lines from what an export wrote: its atlases, then its scripts.
        std::vector<std::string> written;
        // The atlas names get the suffix "_part_0" plus the index, giving part_01, part_02 and so
        // on; every row has at most 3 atlases, so two digits are enough.
        for (std::size_t i = 0; i < r.atlases; ++i)
            written.push_back("walk_sl_atlas_1024x512_part_0" + std::to_string(i + 1) + ".png");
        written.insert(written.end(), scripts.begin(), scripts.end());
        // Second overload: the atlas count and the scripts must be worked out from the file names
        // alone, and the result must match the first overload for every row.
        EXPECT_EQ(placement_guidance(s, written), r.lines);
    }
}

} // namespace
} // namespace vantelle
