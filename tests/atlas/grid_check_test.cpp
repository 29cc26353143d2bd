#include "atlas/grid_check.h"

#include "atlas/atlas_builder.h"

#include "support/frames.h"
#include "support/image_art.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

// The grid problem of `frames` cells of `trimmed` under the window's texts for the three settings.
std::optional<std::string> problem_under(int frames, Size trimmed, const char* size,
                                         const char* columns, const char* type)
{
    ExportSettings s;
    s.size_var = size;
    s.columns_var = columns;
    s.script_type_var = type;
    return grid_problem(frames, trimmed, read_layout_settings(s));
}

using testing_support::frame_from;
using testing_support::solid_image;

FrameList frames_of(int count)
{
    FrameList frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(frame_from(solid_image(1, 1, {1, 2, 3, 255}), 100, i));
    return frames;
}

TEST(GridProblem, RefusesGridsThatLoseFramesOrThatTextureAnimationCannotPlay)
{
    struct Row {
        int frames;
        const char* size;
        const char* columns;
        const char* type;
        Size trimmed;
        const char* says; // a part of the message, or nullptr for no problem
    };
    const Row table[] = {
        // A prime count laid in one row, wider than the atlas.
        {523, "512", "Auto", "llSetTextureAnim", {64, 64}, "523 x 1 cells, more than the 512"},
        {523, "512", "Auto", "llSetTextureAnim", {64, 64}, "choose the script type Manual UV"},
        {523, "512", "Auto", "Manual UV", {64, 64}, nullptr},
        // Inside the atlas but beyond what llSetTextureAnim takes.
        {526, "1024", "Auto", "llSetTextureAnim", {64, 64}, "263 x 2 cells, but llSetTextureAnim"},
        {526, "1024", "Auto", "Manual UV", {64, 64}, nullptr},
        {300, "1024", "1", "Manual UV", {100, 3}, nullptr},
        {300, "1024", "1", "llSetTextureAnim", {100, 3}, "choose more columns"},
        // More rows than the atlas has pixels down.
        {2000, "1024", "1", "Manual UV", {64, 64}, "1 x 2000 cells, more than the 1024 x 1024"},
        {255, "1024", "1", "llSetTextureAnim", {64, 64}, nullptr},
        {16, "2048", "Auto", "llSetTextureAnim", {64, 64}, nullptr},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message()
                     << r.frames << " frames, " << r.columns << ", " << r.type << " on " << r.size);
        const std::optional<std::string> problem =
            problem_under(r.frames, r.trimmed, r.size, r.columns, r.type);
        if (!r.says) {
            EXPECT_EQ(problem, std::nullopt);
            continue;
        }
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find(r.says), std::string::npos) << *problem;
    }
}

TEST(GridProblem, OffersOnlyChangesThatWouldLetEveryFramePlay)
{
    struct Row {
        int frames;
        const char* size;
        const char* columns;
        const char* type;
        Size trimmed;
        const char* advice; // the message's last sentence
    };
    const Row table[] = {
        // Prime counts keep one row of every frame on any atlas size.
        {257,
         "1024",
         "Auto",
         "llSetTextureAnim",
         {64, 64},
         "Use fewer frames or split into multiple atlases, choose a number of columns, or choose "
         "the script type Manual UV."},
        {523,
         "512",
         "Auto",
         "llSetTextureAnim",
         {64, 64},
         "Use fewer frames or split into multiple atlases, choose a number of columns, or choose "
         "the script type Manual UV."},
        // The grid does not depend on the atlas size, so only the grid can change.
        {300,
         "1024",
         "1",
         "llSetTextureAnim",
         {100, 3},
         "Use fewer frames or split into multiple atlases, choose more columns, set the columns to "
         "Auto, or choose the script type Manual UV."},
        // A taller atlas does hold 2000 one-pixel rows.
        {2000,
         "1024",
         "1",
         "Manual UV",
         {64, 64},
         "Use fewer frames or split into multiple atlases, choose a larger atlas size, choose "
         "more columns, or set the columns to Auto."},
        // A prime beyond 32 x 2048: no column count, size or script type alone can hold it.
        {65537,
         "2048",
         "32",
         "llSetTextureAnim",
         {64, 64},
         "Use fewer frames or split into multiple atlases."},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message()
                     << r.frames << " frames, " << r.columns << ", " << r.type << " on " << r.size);
        const std::optional<std::string> problem =
            problem_under(r.frames, r.trimmed, r.size, r.columns, r.type);
        ASSERT_TRUE(problem.has_value());
        EXPECT_TRUE(problem->ends_with(std::string(". ") + r.advice)) << *problem;
    }
}

TEST(GridProblem, LooksAtEachChunkAsTheExportLaysItOut)
{
    ExportSettings s;
    s.size_var = "512";
    s.split_var = true;
    const LayoutSettings read = read_layout_settings(s);
    // 523 frames in chunks of 64: 8 x 8 grids and a last one of 11 x 1, all playable.
    EXPECT_EQ(chunks_grid_problem(make_chunks(frames_of(523), s), {8, 8}, read, true),
              std::nullopt);
    s.split_var = false;
    EXPECT_NE(chunks_grid_problem(make_chunks(frames_of(523), s), {8, 8}, read, false),
              std::nullopt);
}

TEST(GridProblem, AlreadySplitFramesAreToldToTakeFewerFramesPerAtlas)
{
    // 523 frames at up to 600 an atlas stay one prime chunk: splitting is on already, so only
    // fewer frames per atlas (or another grid) can help.
    ExportSettings s;
    s.size_var = "512";
    s.split_var = true;
    s.max_frames_per_atlas_var = "600";
    const std::optional<std::string> problem = chunks_grid_problem(
        make_chunks(frames_of(523), s), {8, 8}, read_layout_settings(s), s.split_var);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find(". Use fewer frames or lower Max frames per atlas,"), std::string::npos)
        << *problem;
    EXPECT_EQ(problem->find("split into multiple atlases"), std::string::npos) << *problem;
}

} // namespace
} // namespace vantelle
