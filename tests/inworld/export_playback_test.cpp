/*
 * Checks that playing an export back, whether from the files export_to writes or from an in-memory
 * make_export, shows each frame's own colour at the expected times and mip levels. A studio of
 * four solid-colour frames is exported into a temporary folder. play_export reads that folder's
 * script and atlases into a plan, textures and a timeline, and entry_picture turns each timeline
 * entry into the picture the face would show. The tests also cover a hand-made 1024 x 768 atlas, a
 * split export, and the error messages given when a script, a mip level or a texture is missing.
 */
#include "inworld/export_playback.h"

#include "base/error.h"
#include "export/export.h"
#include "imaging/png_io.h"
#include "inworld/mip_levels.h"
#include "scripts/texture_anim_script.h"
#include "support/image_art.h"
#include "support/studio_fixtures.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vantelle {
namespace {

using testing_support::frame_from;
using testing_support::loaded_studio;
using testing_support::solid_image;
using testing_support::TempFolder;

// One colour per frame, indexed by frame number, so any entry's picture can be checked against
// COLOURS[entry.frame].
const Rgba COLOURS[] = {
    {220, 20, 20, 255}, {20, 200, 40, 255}, {30, 40, 230, 255}, {240, 230, 10, 255}};

// Four frames of distinct solid colours on a 2 x 2 grid, or two atlases of two.
Studio colours_studio(bool split = false)
{
    FrameList frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(frame_from(solid_image(64, 64, COLOURS[i]), 100, i));
    Studio studio = loaded_studio(std::move(frames));
    studio.settings.columns_var = "2";
    if (split) {
        studio.settings.split_var = true;
        studio.settings.max_frames_per_atlas_var = "2";
    }
    return studio;
}

// The four colours exported by the program into `folder`.
void export_colours(const std::filesystem::path& folder, bool split = false)
{
    // The base name "colours" is what the expected names colours_basic_loop.lsl and
    // colours_sl_atlas_... below are built from.
    export_to(colours_studio(split), folder, "colours");
}

Rgba centre(const Image& picture)
{
    // The middle pixel lies furthest from the neighbouring cells, so it keeps its cell's colour
    // even at the smaller mip levels tested.
    return picture.pixel(picture.width() / 2, picture.height() / 2);
}

TEST(PlayExport, EachFramesWindowShowsTheColourDrawnThereAtEveryMipLevel)
{
    TempFolder temp;
    export_colours(temp.path());
    for (const int mip : {0, 2, 4}) {
        SCOPED_TRACE(testing::Message() << "mip " << mip);
        // Each level halves the uploaded width once, so level 4 is width >> 4. The 0.95 s span
        // holds the entry shown during the 0.2 s sleep plus eight frame steps, which is two passes
        // of four frames.
        const ExportPlayback playback = play_export(temp.path(), {"", mip, 0.95});
        EXPECT_EQ(playback.plan.script_name, "colours_basic_loop.lsl");
        ASSERT_EQ(playback.textures.size(), 1u);
        const PlayedTexture& texture = playback.textures.front();
        EXPECT_EQ(texture.file_name, atlas_file_name("colours", texture.atlas, 0, 1));
        EXPECT_EQ(texture.texture.width(), texture.uploaded.width >> mip);
        // The whole texture while llSetTexture sleeps, then four frames, looping.
        ASSERT_EQ(playback.timeline.size(), 9u);
        // Frame -1 marks the entry that shows the whole texture, so its picture has the atlas size
        // rather than a cell's.
        EXPECT_EQ(playback.timeline.front().frame, -1);
        EXPECT_EQ(entry_picture(playback, playback.timeline.front()).size(), texture.atlas);
        for (std::size_t i = 1; i < playback.timeline.size(); ++i) {
            const TimelineEntry& entry = playback.timeline[i];
            SCOPED_TRACE(testing::Message() << "entry " << i);
            EXPECT_EQ(entry.frame, static_cast<int>((i - 1) % 4));
            const Image picture = entry_picture(playback, entry);
            // On a 2 x 2 grid each cell picture is half the atlas in each direction, whichever mip
            // level the texture was sampled at.
            EXPECT_EQ(picture.size(), (Size{texture.atlas.width / 2, texture.atlas.height / 2}));
            EXPECT_EQ(centre(picture), COLOURS[entry.frame]);
            // A quarter in from the corner is still well inside the cell at every level.
            EXPECT_EQ(picture.pixel(picture.width() / 4, picture.height() / 4),
                      COLOURS[entry.frame]);
        }
    }
}

TEST(PlayExport, AnAtlas1024By768UploadsAs1024By512AndItsFramesStillLineUp)
{
    TempFolder temp;
    const std::string name = "hand_sl_atlas_1024x768.png";
    Image atlas(1024, 768);
    std::vector<Rgba> colours;
    for (int i = 0; i < 12; ++i)
        colours.push_back({static_cast<std::uint8_t>(20 * i),
                           static_cast<std::uint8_t>(250 - 20 * i),
                           static_cast<std::uint8_t>(i % 3 * 100), 255});
    // Cell index (y / 256) * 4 + x / 256 runs left to right, then top to bottom, over three rows
    // of four. For example, pixel (600, 300) gets colours[1 * 4 + 2] = colours[6].
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            atlas.set_pixel(x, y, colours[(y / 256) * 4 + x / 256]);
    write_png(atlas, temp.path() / name);
    // make_script with default settings writes the ping-pong script, so play_export reads an
    // export that no Studio made.
    std::ofstream(temp.path() / "hand_ping_pong.lsl")
        << make_script("pingpong", {name}, {{4, 3, 12}}, ExportSettings{});

    // 2.95 s covers the sleep entry at 0, then frames at 0.2, 0.3, ... 2.9 s, which is 28 frames;
    // the next step would fall at 3.0 s.
    const ExportPlayback playback = play_export(temp.path(), {"", 0, 2.95});
    const PlayedTexture& texture = playback.textures.front();
    EXPECT_EQ(texture.atlas, (Size{1024, 768}));
    // 768 is not a power of two, so the upload is 512 high. Even so, each frame's picture below is
    // still 256 x 256 and has its own cell's colour at the centre.
    EXPECT_EQ(texture.uploaded, (Size{1024, 512}));
    EXPECT_EQ(texture.texture.size(), (Size{1024, 512}));
    std::vector<int> frames;
    for (const TimelineEntry& entry : playback.timeline) {
        frames.push_back(entry.frame);
        if (entry.frame < 0)
            continue;
        SCOPED_TRACE(testing::Message() << "frame " << entry.frame);
        const Image picture = entry_picture(playback, entry);
        EXPECT_EQ(picture.size(), (Size{256, 256}));
        EXPECT_EQ(centre(picture), colours[entry.frame]);
    }
    // 0.2 s of the whole texture, then 28 frames at 10 a second: up to 11, back to 0, on.
    std::vector<int> expected{-1};
    for (int i = 0; i < 28; ++i)
        expected.push_back(i % 22 < 12 ? i % 22 : 22 - i % 22);
    EXPECT_EQ(frames, expected);
}

TEST(PlayExport, ASplitExportPlaysItsControllerOverEveryAtlas)
{
    TempFolder temp;
    export_colours(temp.path(), true);
    // The controller has no sleep entry and starts on frame 0. In 0.45 s it shows both two-frame
    // atlases and comes back to the first colour.
    const ExportPlayback playback = play_export(temp.path(), {"", 0, 0.45});
    EXPECT_EQ(playback.plan.script_name, "colours_multi_atlas_controller.lsl");
    ASSERT_EQ(playback.textures.size(), 2u);
    std::vector<Rgba> shown;
    for (const TimelineEntry& entry : playback.timeline)
        shown.push_back(centre(entry_picture(playback, entry)));
    EXPECT_EQ(shown,
              (std::vector<Rgba>{COLOURS[0], COLOURS[1], COLOURS[2], COLOURS[3], COLOURS[0]}));
}

// What the window plays before anything is written is what the written files play.
TEST(PlayExport, AnExportMadeInMemoryPlaysAsItsFilesDo)
{
    struct Row {
        const char* what;
        bool split, opaque, ping_pong;
    };
    const Row table[] = {{"one atlas", false, false, false},
                         {"split, with its controller", true, false, false},
                         {"opaque, ping-pong alone", false, true, true}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        Studio studio = colours_studio(r.split);
        studio.settings.opaque_atlas_var = r.opaque;
        studio.settings.script_basic_var = !r.ping_pong;
        studio.settings.script_pingpong_var = r.ping_pong;
        TempFolder temp;
        // export_to returns the names it wrote. These are compared below with the atlas names and
        // then the script names from make_export, in that order.
        const std::vector<std::string> written = export_to(studio, temp.path(), "colours");
        const MadeExport made = make_export(studio, "colours");

        std::vector<std::string> names;
        for (const MadeAtlas& atlas : made.atlases) {
            names.push_back(atlas.name);
            EXPECT_EQ(atlas.opaque, r.opaque);
            EXPECT_TRUE(atlas.picture == read_png(temp.path() / atlas.name)) << atlas.name;
        }
        for (const ScriptFile& script : made.scripts) {
            names.push_back(script.name);
            std::string text = testing_support::read_file_bytes(temp.path() / script.name);
            // Carriage returns are dropped from the file so that a script written with CRLF line
            // ends still matches the in-memory text.
            std::erase(text, '\r');
            EXPECT_EQ(script.text, text) << script.name;
        }
        EXPECT_EQ(names, written);

        // The empty script name leaves the choice of script to the player, and chosen_script must
        // pick the same one. The options also ask for mip level 1 over a 1 s span.
        const PlayOptions options{"", 1, 1.0};
        const ExportPlayback from_files = play_export(temp.path(), options);
        const ExportPlayback from_memory = play_export(made, options);
        EXPECT_EQ(chosen_script(made, ""), from_files.plan.script_name);
        EXPECT_EQ(from_memory.plan.script_name, from_files.plan.script_name);
        ASSERT_EQ(from_memory.timeline.size(), from_files.timeline.size());
        // The in-memory export and the written files must give the same picture entry by entry,
        // not just the same number of entries.
        for (std::size_t i = 0; i < from_files.timeline.size(); ++i)
            EXPECT_TRUE(entry_picture(from_memory, from_memory.timeline[i]) ==
                        entry_picture(from_files, from_files.timeline[i]))
                << "entry " << i;
    }
}

TEST(PlayExport, NamesWhatIsMissing)
{
    TempFolder temp;
    export_colours(temp.path());
    // Naming a script that exists plays it as a texture-anim script.
    EXPECT_EQ(play_export(temp.path(), {"colours_basic_loop.lsl", 0, 1.0}).plan.kind,
              ScriptKind::TextureAnim);
    // The lambda returns "no error" when nothing is thrown, so a call that fails to throw also
    // fails the find checks below.
    const auto message = [&](const PlayOptions& options) {
        try {
            play_export(temp.path(), options);
        } catch (const Error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message({"colours_one_shot.lsl", 0, 1.0}).find("no script colours_one_shot.lsl"),
              std::string::npos);
    EXPECT_NE(message({"", 5, 1.0}).find("mip level"), std::string::npos);
    // With every PNG removed, the script's texture cannot be found, and the message must name the
    // texture the script uses.
    for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
        if (entry.path().extension() == ".png")
            std::filesystem::remove(entry.path());
    EXPECT_NE(message({"", 0, 1.0}).find("uses the texture \"colours_sl_atlas_"),
              std::string::npos);
}

} // namespace
} // namespace vantelle
