// A source converted by making its cells as it decodes must write exactly what the same export
// of the fully loaded source writes, or leave the export to a full load.

#include "export/cells_ahead.h"

#include "atlas/atlas_builder.h"
#include "base/constants.h"
#include "export/export.h"
#include "frames/frame_memory.h"
#include "frames/passed_picture.h"
#include "sources/video_loader.h"
#include "studio/load_source.h"
#include "support/test_paths.h"

#include "../sources/gif_test_helpers.h"
#include "../sources/video_clip_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::GifColour;
using testing_support::GifImageSpec;
using testing_support::GifRecipe;
using testing_support::TempFolder;
using Settle = std::function<void(Studio&)>;
using WrittenFiles = std::map<std::string, std::string>; // name to bytes

// Reads each named file from the folder into a map keyed by name, so two results compare equal
// only when they hold the same names with the same bytes.
WrittenFiles read_written(const std::filesystem::path& folder,
                          const std::vector<std::string>& names)
{
    WrittenFiles files;
    for (const std::string& name : names)
        files[name] = testing_support::read_file_bytes(folder / name);
    return files;
}

// The reference export: loads the whole source, applies the settings, writes into a fresh folder,
// and reads the files back before that folder goes away at return.
WrittenFiles export_loaded(const std::filesystem::path& source, const Settle& settle)
{
    Studio studio;
    load_any_source(studio, source);
    settle(studio);
    TempFolder out;
    return read_written(out.path(), export_to(studio, out.path(), "clip"));
}

// The export under test: the settings go to load_for_export, which fills `made` while decoding.
// They are then applied to the studio as in export_loaded, so both exports run with the same
// settings, and export_to is handed `made` to take the cells from.
WrittenFiles export_with_cells_ahead(const std::filesystem::path& source, const Settle& settle)
{
    Studio studio;
    MadeAhead made;
    load_for_export(studio, source, settle, made);
    settle(studio);
    TempFolder out;
    return read_written(out.path(),
                        export_to(studio, out.path(), "clip", TaskToken::unattended(), &made));
}

// Pictures that differ in every pixel from one frame to the next.
std::vector<Image> moving_cards(int width, int height, int count)
{
    std::vector<Image> cards;
    for (int i = 0; i < count; ++i) {
        Image card(width, height);
        // The red channel moves by 17 a frame (at x = 0: 0, 17, 34...), never a multiple of 256
        // between neighbours, so every pixel changes from one card to the next; alpha stays 255.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                card.set_pixel(x, y,
                               Rgba{static_cast<std::uint8_t>((x * 29 + i * 17) % 256),
                                    static_cast<std::uint8_t>((y * 41 + x * 3) % 256),
                                    static_cast<std::uint8_t>((x * y + i * 60) % 256), 255});
        cards.push_back(std::move(card));
    }
    return cards;
}

// A 30 x 22 backdrop with sprites drawn over it through a transparent index; each sprite stays
// or is taken back, so every composed frame is opaque, as most GIFs made from videos are.
// With `see_through`, part of the backdrop is transparent.
std::string sprites_gif(bool see_through)
{
    GifRecipe recipe;
    recipe.width = 30;
    recipe.height = 22;
    // Sixteen global colours; index 15 serves as the transparent one for every image below.
    for (int i = 0; i < 16; ++i)
        recipe.global_colours.push_back(GifColour{static_cast<std::uint8_t>(i * 16),
                                                  static_cast<std::uint8_t>(255 - i * 13),
                                                  static_cast<std::uint8_t>((i * 71) % 256)});
    GifImageSpec backdrop;
    backdrop.width = 30;
    backdrop.height = 22;
    // (x / 3 + y / 4) % 15 stays within 0 to 14, so the backdrop never uses the transparent index
    // 15 unless `see_through` fills rows 16 to 21 with it.
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 30; ++x)
            backdrop.indices.push_back(
                static_cast<std::uint8_t>(see_through && y > 15 ? 15 : (x / 3 + y / 4) % 15));
    backdrop.has_control = true;
    backdrop.transparent = 15;
    backdrop.delay_cs = 8;
    recipe.images.push_back(backdrop);
    // GIF disposal 1 leaves a sprite on the canvas and 3 restores what was there before it, giving
    // the sprites that stay and those taken back.
    const int disposals[] = {1, 3, 1, 3, 1, 1};
    for (int i = 0; i < 6; ++i) {
        GifImageSpec sprite;
        // Sprite 5 starts at column 22 and row 3 + 2 * 4 = 11, so at 7 x 9 it ends at column 28
        // and row 19, inside the 30 x 22 canvas; every sprite fits.
        sprite.left = 2 + i * 4;
        sprite.top = 3 + i % 3 * 4;
        sprite.width = 7;
        sprite.height = 9;
        // Where (x + y) % 4 is 0 the pixel is transparent and shows the canvas below; elsewhere it
        // takes a colour from 1 to 6.
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x)
                sprite.indices.push_back(
                    static_cast<std::uint8_t>((x + y) % 4 == 0 ? 15 : (x * y + i) % 6 + 1));
        sprite.has_control = true;
        sprite.transparent = 15;
        // Delays of 6 to 11 hundredths of a second, so no two sprites last alike.
        sprite.delay_cs = 6 + i;
        sprite.disposal = disposals[i];
        recipe.images.push_back(sprite);
    }
    // Seven images in all: the backdrop and six sprites.
    return testing_support::make_gif(recipe);
}

// Each variant gets its own name, so both can be written into one temporary folder.
std::filesystem::path write_sprites_gif(const TempFolder& temp, bool see_through = false)
{
    const std::filesystem::path path =
        temp.path() / (see_through ? "see-through.gif" : "sprites.gif");
    testing_support::write_bytes(path, sprites_gif(see_through));
    return path;
}

TEST(CellsAhead, WritesWhatTheLoadedSourceWrites)
{
    TempFolder temp;
    std::vector<std::filesystem::path> sources = {write_sprites_gif(temp)};
    // The bundled video joins only where this build can decode video, and the clips below only
    // where clips can be written.
    if (video_decoding_available()) {
        sources.push_back(testing_support::test_data_dir() / "video" / "colours_25fps.mp4");
    }
    if (!testing_support::clip_writing_unavailable()) {
        // 5 pictures a second sampled at 10: every picture shows twice.
        sources.push_back(temp.path() / "repeating.mov");
        // Nine 37 x 21 cards with no display transform.
        testing_support::write_yuv420_clip(sources.back(), moving_cards(37, 21, 9), std::nullopt);
        // Turned a quarter and mirrored as a phone's recording may be.
        sources.push_back(temp.path() / "turned.mov");
        testing_support::write_yuv420_clip(sources.back(), moving_cards(23, 35, 4),
                                           testing_support::DisplayTransform{90.0, true, false});
    }

    // Each case pairs a name with the settings it applies, and each is tried against every source
    // above.
    const struct {
        const char* name;
        Settle settle;
    } cases[] = {
        {"default settings", [](Studio&) {}},
        {"cropped, motion kept",
         [](Studio& s) {
             s.crop_box = CropBox{4, 3, 30, 19};
             s.settings.keep_motion_var = true;
         }},
        {"split into atlases of 3, the last one shorter",
         [](Studio& s) {
             s.settings.split_var = true;
             // On the seven-frame GIF this gives atlases of 3, 3 and 1 frames.
             s.settings.max_frames_per_atlas_var = "3";
         }},
        {"a range thinned to every other frame",
         [](Studio& s) {
             s.settings.start_var = "2";
             s.settings.end_var = "5";
             s.settings.cull_mode_var = CULL_KEEP_EVERY_X;
         }},
        {"sharp, bled and padded cells",
         [](Studio& s) {
             s.settings.sharp_scaling_var = true;
             s.settings.bleed_var = true;
             s.settings.cell_padding_var = "3";
         }},
    };
    for (const std::filesystem::path& source : sources)
        for (const auto& c : cases) {
            SCOPED_TRACE(source.filename().string() + ", " + c.name);
            const WrittenFiles loaded = export_loaded(source, c.settle);
            // At least two files, so an export that wrote nothing cannot pass as a match.
            ASSERT_GE(loaded.size(), 2u);
            // Comparing with == inside EXPECT_TRUE keeps a failure from printing the PNG bytes.
            EXPECT_TRUE(export_with_cells_ahead(source, c.settle) == loaded);
        }
}

TEST(CellsAhead, FramesKeepNoPictureAndTheAtlasIsEncodedAhead)
{
    TempFolder temp;
    const std::filesystem::path gif = write_sprites_gif(temp);
    Studio studio;
    MadeAhead made;
    ASSERT_TRUE(load_for_export(
        studio, gif, [](Studio&) {}, made));
    ASSERT_EQ(studio.frames.size(), 7u);
    // The frames hold no pixels after this load: nothing is counted as held, and asking for the
    // pixels throws.
    EXPECT_EQ(studio.frames.front()->image.held_bytes(), 0u);
    EXPECT_THROW(studio.frames.front()->image.pixels(), PictureNotHeld);

    // The atlas is all there before the export asks, and is the file a full load exports.
    const ExportPlan plan = plan_export(studio);
    // With default settings the seven frames fit one atlas, so one chunk is planned.
    ASSERT_EQ(plan.chunks.size(), 1u);
    const AtlasGrid grid = atlas_grid(7, plan.trimmed, read_layout_settings(studio.settings));
    // The made atlas is looked up by its frame indices, its grid, and the cell recipe built from
    // the studio's crop and settings.
    const std::string* png = made.find_atlas(
        {0, 1, 2, 3, 4, 5, 6}, grid,
        grid_cell_recipe(grid, studio.crop_box, std::nullopt, cell_aids(studio.settings)));
    ASSERT_NE(png, nullptr);
    const WrittenFiles loaded = export_loaded(gif, [](Studio&) {});
    // The full load writes one PNG, its atlas, found by its extension among the script files.
    const auto atlas = std::find_if(loaded.begin(), loaded.end(),
                                    [](const auto& file) { return file.first.ends_with(".png"); });
    ASSERT_NE(atlas, loaded.end());
    // Byte for byte, the atlas made during the load is the full load's file.
    EXPECT_TRUE(*png == atlas->second);
}

TEST(CellsAhead, TheLoadStopsWhenTheCellsCannotBeMadeAhead)
{
    TempFolder temp;
    const std::filesystem::path opaque = write_sprites_gif(temp);
    const std::filesystem::path see_through = write_sprites_gif(temp, true);
    const Settle keep = [](Studio&) {};
    // Duplicate removal compares the pictures themselves.
    const Settle duplicates = [](Studio& s) { s.settings.cull_mode_var = CULL_REMOVE_DUPLICATES; };
    const struct {
        const char* name;
        std::filesystem::path source;
        Settle settle;
    } cases[] = {
        {"transparent pixels, which trimming reads", see_through, keep},
        {"duplicate removal", opaque, duplicates},
        // Its gaps are filled once the whole atlas is there.
        {"an opaque atlas", opaque, [](Studio& s) { s.settings.opaque_atlas_var = true; }},
    };
    // Each of these loads must report that it could not make the cells ahead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Studio studio;
        MadeAhead made;
        EXPECT_FALSE(load_for_export(studio, c.source, c.settle, made));
    }
    // The atlas (1024 x 107) and its cells take more than the memory there is to spare; the
    // frames themselves would fit.
    Studio studio;
    // 1 << 19 is 524,288 bytes. At 4 bytes a pixel the 1024 x 107 atlas alone takes 438,272 and
    // its cells add more, while the seven 30 x 22 frames need 18,480.
    studio.frame_budget.set_bytes = 1 << 19;
    MadeAhead made;
    EXPECT_FALSE(load_for_export(studio, opaque, keep, made));
}

TEST(CellsAhead, AnExportUnlikeThePlanAsksForThePictures)
{
    TempFolder temp;
    const std::filesystem::path gif = write_sprites_gif(temp);
    Studio studio;
    MadeAhead made;
    ASSERT_TRUE(load_for_export(
        studio, gif, [](Studio&) {}, made));
    // A size other than the one the cells were made for: the made cells no longer fit, and the
    // export, needing the frames' pictures, throws PictureNotHeld.
    studio.settings.size_var = "512"; // not what the cells were made for
    TempFolder out;
    EXPECT_THROW(export_to(studio, out.path(), "clip", TaskToken::unattended(), &made),
                 PictureNotHeld);
}

} // namespace
} // namespace vantelle
