// A video converted by making its cells as it decodes must write exactly what the same export of
// the fully loaded video writes, or leave the export to a full load.

#include "export/video_cells_ahead.h"

#include "base/constants.h"
#include "export/export.h"
#include "sources/passed_picture.h"
#include "sources/video_loader.h"
#include "studio/load_source.h"
#include "support/test_paths.h"

#include "../sources/video_clip_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::TempFolder;
using Settle = std::function<void(Studio&)>;
using WrittenFiles = std::map<std::string, std::string>; // name to bytes

// Maps each written name to its file's bytes, so two exports compare equal only when they wrote
// the same names with identical contents.
WrittenFiles read_written(const std::filesystem::path& folder,
                          const std::vector<std::string>& names)
{
    WrittenFiles files;
    for (const std::string& name : names)
        files[name] = testing_support::read_file_bytes(folder / name);
    return files;
}

// The reference export: the whole video is decoded into the studio first, then the case's settings
// are applied.
WrittenFiles export_loaded(const std::filesystem::path& video, const Settle& settle)
{
    Studio studio;
    load_video(studio, video);
    settle(studio);
    TempFolder out;
    return read_written(out.path(), export_to(studio, out.path(), "clip"));
}

// The same settle goes to the load, which fills cells while decoding, and then to the studio
// itself. That way export_to runs under the settings the cells were prepared for and uses those
// cells instead of reading pictures.
WrittenFiles export_with_cells_ahead(const std::filesystem::path& video, const Settle& settle)
{
    Studio studio;
    PreparedCells cells;
    load_video_for_export(studio, video, settle, cells);
    settle(studio);
    TempFolder out;
    return read_written(out.path(), export_to(studio, out.path(), "clip", {}, &cells));
}

// Pictures that differ in every pixel from one frame to the next.
std::vector<Image> moving_cards(int width, int height, int count)
{
    // Each channel shifts with i, so no two consecutive cards are alike.
    std::vector<Image> cards;
    for (int i = 0; i < count; ++i) {
        Image card(width, height);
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

TEST(VideoCellsAhead, WritesWhatTheLoadedVideoWrites)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    TempFolder temp;
    const std::filesystem::path colours =
        testing_support::test_data_dir() / "video" / "colours_25fps.mp4";
    // 5 pictures a second sampled at 10: every picture shows twice.
    const std::filesystem::path repeating = temp.path() / "repeating.mov";
    testing_support::write_yuv420_clip(repeating, moving_cards(37, 21, 9), std::nullopt);

    // Each case changes only the settings. The same lambda drives both the reference export and
    // the cells-ahead export.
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
             s.settings.max_frames_per_atlas_var = "3";
         }},
        {"a range thinned to every other frame",
         [](Studio& s) {
             s.settings.start_var = "2";
             s.settings.end_var = "11";
             s.settings.cull_mode_var = CULL_KEEP_EVERY_X;
         }},
    };
    // Every case runs on both the sample video and the repeating clip written above.
    for (const std::filesystem::path& video : {colours, repeating})
        for (const auto& c : cases) {
            SCOPED_TRACE(video.filename().string() + ", " + c.name);
            const WrittenFiles loaded = export_loaded(video, c.settle);
            // At least two files must be written, so an export that writes little cannot match by
            // accident.
            ASSERT_GE(loaded.size(), 2u);
            // Map equality compares names and bytes together.
            EXPECT_TRUE(export_with_cells_ahead(video, c.settle) == loaded);
        }
}

TEST(VideoCellsAhead, FramesKeepNoPicture)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    Studio studio;
    PreparedCells cells;
    load_video_for_export(
        studio, testing_support::test_data_dir() / "video" / "colours_25fps.mp4", [](Studio&) {},
        cells);
    ASSERT_FALSE(studio.frames.empty());
    // Loading for export leaves the frames with no picture held, so asking for pixels must fail
    // with PictureNotHeld.
    EXPECT_EQ(studio.frames.front()->image.held_bytes(), 0u);
    EXPECT_THROW(studio.frames.front()->image.pixels(), PictureNotHeld);
}

TEST(VideoCellsAhead, SettingsThatReadPicturesLeaveTheExportToAFullLoad)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    // Duplicate removal compares the pictures themselves, so no cell can be planned ahead.
    const Settle duplicates = [](Studio& s) { s.settings.cull_mode_var = CULL_REMOVE_DUPLICATES; };
    Studio studio;
    PreparedCells cells;
    load_video_for_export(studio, testing_support::test_data_dir() / "video" / "colours_25fps.mp4",
                          duplicates, cells);
    // Settings are applied again after the load, as export_with_cells_ahead does.
    duplicates(studio);
    TempFolder out;
    // The cells cannot serve this export, so it throws PictureNotHeld rather than writing
    // anything.
    EXPECT_THROW(export_to(studio, out.path(), "clip", {}, &cells), PictureNotHeld);
}

} // namespace
} // namespace vantelle
