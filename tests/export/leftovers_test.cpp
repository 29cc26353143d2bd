/*
 * Checks how atlas files left by an earlier export are told apart from everything else in a
 * folder. is_atlas_name_of is checked against a table of near misses and against every name
 * atlas_file_name produces. Two real exports into one folder then show that leftover_atlases lists
 * only the stem's atlases that the latest export did not write. They also show that
 * remove_leftover_atlases deletes just those.
 */
#include "export/leftovers.h"

#include "base/error.h"
#include "export/export.h"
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

TEST(IsAtlasNameOf, MatchesOnlyTheNamesAnExportOfThatStemWrites)
{
    struct Row {
        const char* name;
        const char* stem;
        bool matches;
    };
    // From these rows: a name matches only when the stem is followed exactly by "_sl_atlas_", then
    // width and height with no leading zero, then an optional part number of at least two digits
    // that is neither 00 nor padded beyond two digits, then a lower-case ".png" with nothing after
    // it. Stem and extension compare case-sensitively.
    const Row table[] = {
        {"walk_sl_atlas_1024x1024.png", "walk", true},
        {"walk_sl_atlas_1024x1020_part_02.png", "walk", true},
        {"walk_sl_atlas_512x1_part_10.png", "walk", true},
        {"walk_sl_atlas_512x1_part_100.png", "walk", true},
        {"walk2_sl_atlas_1024x1024.png", "walk", false},
        {"my_walk_sl_atlas_1024x1024.png", "walk", false},
        {"walk_sl_atlas_1024x1024_part_01 copy.png", "walk", false},
        {"walk_sl_atlas_1024x1024 copy.png", "walk", false},
        {"walk_sl_atlas_1024x1024.PNG", "walk", false},
        {"walk_sl_atlas_1024x1024.png.bak", "walk", false},
        {".walk_sl_atlas_1024x1024.png.0123456789ab.vantelle-partial", "walk", false},
        {"walk_sl_atlas_1024x1024_part_1.png", "walk", false},
        {"walk_sl_atlas_1024x1024_part_00.png", "walk", false},
        {"walk_sl_atlas_1024x1024_part_010.png", "walk", false},
        {"walk_sl_atlas_1024x1024_part_.png", "walk", false},
        {"walk_sl_atlas_01024x1024.png", "walk", false},
        {"walk_sl_atlas_x1024.png", "walk", false},
        {"walk_sl_atlas_1024x.png", "walk", false},
        {"walk_sl_atlas_.png", "walk", false},
        {"walk_basic_loop.lsl", "walk", false},
        // Another stem that itself ends like an atlas name.
        {"walk_sl_atlas_5x5_sl_atlas_1024x1024.png", "walk", false},
        {"walk_sl_atlas_5x5_sl_atlas_1024x1024.png", "walk_sl_atlas_5x5", true},
        {"Walk_sl_atlas_1024x1024.png", "walk", false},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.name << " for " << r.stem);
        EXPECT_EQ(is_atlas_name_of(r.name, r.stem), r.matches);
    }
    // Whatever the export names, at any size and part, is recognised.
    for (const int count : {1, 2, 9, 10, 99, 100, 120})
        for (const int index : {0, count / 2, count - 1}) {
            // The counts reach past 99, so part numbers of one, two and three digits are produced,
            // and the first, middle and last index of each count are tried.
            const std::string name = atlas_file_name("walk", {1024, 37}, index, count);
            SCOPED_TRACE(name);
            EXPECT_TRUE(is_atlas_name_of(name, "walk"));
            // A shorter stem fails because its name does not go on with "_sl_atlas_" right after
            // it.
            EXPECT_FALSE(is_atlas_name_of(name, "wal"));
        }
}

Studio split_walk(int atlases)
{
    FrameList frames;
    for (int i = 0; i < 2 * atlases; ++i)
        frames.push_back(frame_from(solid_image(64, 64, {200, 10, 10, 255}), 100, i));
    Studio studio = loaded_studio(std::move(frames));
    studio.settings.split_var = true;
    studio.settings.max_frames_per_atlas_var = "2";
    return studio;
}

TEST(LeftoverAtlases, FindsAndRemovesOnlyTheEarlierAtlasesOfTheStem)
{
    TempFolder temp;
    const std::filesystem::path out = temp.path();
    const std::vector<std::string> five = export_to(split_walk(5), out, "walk");
    ASSERT_EQ(five[4], "walk_sl_atlas_1024x512_part_05.png");
    const std::vector<std::string> others = {"walk2_sl_atlas_1024x512.png",
                                             "walk_sl_atlas_1024x512_part_01 copy.png", "keep.txt",
                                             "walk_manual_uv_basic_loop.lsl"};
    for (const std::string& name : others)
        std::ofstream(out / name) << "not ours to remove";
    // A directory with an atlas name must be left out of the leftovers and survive removal.
    std::filesystem::create_directory(out / "walk_sl_atlas_1x1.png");
    // Another atlas of the stem that no export in this test wrote still counts as a leftover.
    std::ofstream(out / "walk_sl_atlas_1024x1024.png") << "an older single atlas";

    // Three atlases now, so parts 04 and 05 of the first export are stale.
    const std::vector<std::string> three = export_to(split_walk(3), out, "walk");
    // Listed in name order: the older single atlas sorts before the part files.
    const std::vector<std::string> expected = {"walk_sl_atlas_1024x1024.png",
                                               "walk_sl_atlas_1024x512_part_04.png",
                                               "walk_sl_atlas_1024x512_part_05.png"};
    // The names just written are passed in, so parts 01 to 03 are excluded even though they match
    // the stem.
    EXPECT_EQ(leftover_atlases(out, "walk", three), expected);
    // Only "walk2_" names belong to the other stem. The walk atlases do not match it.
    EXPECT_EQ(leftover_atlases(out, "walk2", three),
              std::vector<std::string>{"walk2_sl_atlas_1024x512.png"});

    // Removal returns the same list it deleted.
    EXPECT_EQ(remove_leftover_atlases(out, "walk", three), expected);
    for (const std::string& name : expected)
        EXPECT_FALSE(std::filesystem::exists(out / name)) << name;
    for (const std::string& name : three)
        EXPECT_TRUE(std::filesystem::exists(out / name)) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(std::filesystem::exists(out / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(out / "walk_sl_atlas_1x1.png"));
    // A second look finds nothing once the leftovers are gone.
    EXPECT_EQ(leftover_atlases(out, "walk", three), std::vector<std::string>{});
    // A folder that does not exist yields an empty list rather than an error.
    EXPECT_EQ(leftover_atlases(out / "missing", "walk", three), std::vector<std::string>{});
}

} // namespace
} // namespace vantelle
