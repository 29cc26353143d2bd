/*
 * Checks in_world_show, which plays one pass of a made export at a chosen distance and returns the
 * playback, the pass length and lines describing it. A six-frame grey studio on three columns is
 * played both as one atlas and split into two atlases of three. The checks cover: the mip level
 * taken from distance_mip_level, the texture count, the pass length, the order of the description
 * lines, and that entry durations exactly fill the pass. An error is expected when no script is
 * ticked, and upload_side_for's choice between 1024 and 2048 is also checked.
 */
#include "inworld/in_world_show.h"

#include "base/error.h"
#include "inworld/upload_report.h"

#include "support/image_art.h"
#include "support/studio_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vantelle {
namespace {

using testing_support::frame_from;
using testing_support::loaded_studio;
using testing_support::solid_image;

// Six frames of 100 ms, each a grey of its own, on a grid of three columns.
Studio greys_studio()
{
    FrameList frames;
    for (int i = 0; i < 6; ++i) {
        // Greys 0, 40, ... 200 stay within a byte and differ from frame to frame.
        const auto grey = static_cast<std::uint8_t>(40 * i);
        frames.push_back(frame_from(solid_image(32, 32, {grey, grey, grey, 255}), 100, i));
    }
    Studio studio = loaded_studio(std::move(frames));
    studio.settings.columns_var = "3";
    studio.settings.fps_var = "10";
    return studio;
}

TEST(InWorldShow, PlaysOnePassAtTheDistanceAndSaysWhatItPlays)
{
    struct Row {
        const char* what;
        bool split;
        Distance distance;
        const char* script;
        std::size_t textures;
        double pass_seconds;
    };
    // The single script sleeps 0.2 s in llSetTexture first; the controller's atlases of three
    // frames last 0.3 s each.
    const Row table[] = {
        {"one atlas, near", false, Distance::Near, "greys_basic_loop.lsl", 1, 0.8},
        {"one atlas, far", false, Distance::Far, "greys_basic_loop.lsl", 1, 0.8},
        {"split, medium", true, Distance::Medium, "greys_multi_atlas_controller.lsl", 2, 0.6},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        Studio studio = greys_studio();
        if (r.split) {
            studio.settings.split_var = true;
            studio.settings.max_frames_per_atlas_var = "3";
        }
        const MadeExport made = make_export(studio, "greys");
        const InWorldShow show = in_world_show(made, studio.settings, r.distance);
        EXPECT_EQ(show.playback.mip_level, distance_mip_level(r.distance));
        ASSERT_EQ(show.playback.textures.size(), r.textures);
        const PlayedTexture& texture = show.playback.textures.front();
        // The played width is the uploaded width shifted right by the distance's mip level, never
        // below one pixel.
        EXPECT_EQ(texture.texture.width(),
                  std::max(1, texture.uploaded.width >> distance_mip_level(r.distance)));
        // For one atlas, 0.8 s is the 0.2 s sleep plus six frames of 0.1 s. For the split, 0.6 s
        // is two atlases of three 0.1 s frames each.
        EXPECT_NEAR(show.pass_seconds, r.pass_seconds, 1e-9);
        ASSERT_FALSE(show.lines.empty());
        EXPECT_EQ(show.lines.front(), std::string("Playing ") + r.script);
        // The count line uses "texture" for one and "textures" otherwise, and may sit anywhere
        // between the first and last lines.
        const std::string count = std::to_string(r.textures) +
                                  (r.textures == 1 ? " texture" : " textures") + " to upload";
        EXPECT_NE(std::find(show.lines.begin(), show.lines.end(), count), show.lines.end());
        // Where the script goes comes last.
        EXPECT_EQ(
            show.lines.back().rfind(std::string("Put one script in the prim: ") + r.script, 0), 0u)
            << show.lines.back();
        // Every frame shows once in the pass, and the entries fill it.
        std::vector<int> frames;
        int total_ms = 0;
        for (std::size_t i = 0; i < show.playback.timeline.size(); ++i) {
            frames.push_back(show.playback.timeline[i].frame);
            // The entry durations must tile the pass exactly. For one atlas that is 200 ms of
            // whole texture plus six 100 ms frames, 800 ms in all.
            total_ms += entry_duration_ms(show, i);
        }
        EXPECT_EQ(total_ms, static_cast<int>(std::lround(1000 * r.pass_seconds)));
        const std::vector<int> expected =
            r.split ? std::vector<int>{0, 1, 2, 0, 1, 2} : std::vector<int>{-1, 0, 1, 2, 3, 4, 5};
        EXPECT_EQ(frames, expected);
    }
}

TEST(InWorldShow, SaysWhatToTickWhenNoScriptPlaysTheExport)
{
    Studio studio = greys_studio();
    // With Basic loop unticked, this export has no script to play, and the message names all three
    // boxes that could be ticked.
    studio.settings.script_basic_var = false;
    const MadeExport made = make_export(studio, "greys");
    try {
        in_world_show(made, studio.settings, Distance::Near);
        ADD_FAILURE() << "played without a script";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "No script is ticked; tick Basic loop, Ping-pong or One-shot to "
                               "see the export play.");
    }
}

TEST(InWorldShow, UploadsAt2048OnlyWhenAnAtlasIsLarger)
{
    // The side stays 1024 while every atlas side fits in it. A single side over 1024, even 1025,
    // raises the upload side to 2048.
    EXPECT_EQ(upload_side_for({{1024, 1024}, {512, 256}}), 1024);
    EXPECT_EQ(upload_side_for({{1024, 1024}, {2048, 512}}), 2048);
    EXPECT_EQ(upload_side_for({{1024, 1025}}), 2048);
}

} // namespace
} // namespace vantelle
