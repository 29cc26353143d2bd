/*
 * Tests of operations on a Studio built by loaded_studio. They cover per-frame results remembered
 * by compute_estimate and shared between copies, crop box clamping with its undo and redo history,
 * and the texts and sizes read from the selection and the preview position.
 */
#include "studio/studio_operations.h"

#include "support/image_art.h"
#include "support/studio_fixtures.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

using testing_support::frame_from;
using testing_support::loaded_studio;
using testing_support::solid_image;

TEST(StudioOperations, RememberVisibleBoundsAndThumbnailsInTheStudiosOwnResults)
{
    Image sprite(8, 8);
    sprite.set_pixel(2, 3, {1, 2, 3, 255});
    Studio studio = loaded_studio({frame_from(sprite, 100, 0), frame_from(sprite, 100, 1)});
    studio.settings.cull_mode_var = "Adaptive duplicate removal";
    ASSERT_TRUE(compute_estimate(studio).valid);

    // A remembered result comes back instead of what the new computation would give.
    const FramePtr& first = studio.frames.front();
    // Each lambda sets computed, so a call to it shows that the result was not remembered.
    bool computed = false;
    const std::optional<Box> bounds =
        studio.frame_results->visible_bounds.get(first, Box{0, 0, 8, 8}, [&] {
            computed = true;
            return std::optional<Box>();
        });
    EXPECT_FALSE(computed);
    // The single set pixel at (2, 3) gives bounds {2, 3, 3, 4}, one pixel across in each
    // direction.
    EXPECT_EQ(bounds, (Box{2, 3, 3, 4}));
    studio.frame_results->thumbnails.get(first, Box{0, 0, 8, 8}, [&] {
        computed = true;
        return Image();
    });
    EXPECT_FALSE(computed);

    // A copy of the studio shares them; a fresh studio has nothing.
    const Studio copy = studio;
    // Copies hold an equal frame_results, so results computed through one studio are seen through
    // the other.
    EXPECT_EQ(copy.frame_results, studio.frame_results);
    EXPECT_NE(Studio().frame_results, studio.frame_results);
}

TEST(StudioOperations, ValidateCropBoxClampsAgainstTheFirstFrameOnly)
{
    Studio empty;
    validate_crop_box(empty);
    EXPECT_FALSE(empty.crop_box.has_value());

    Studio studio = loaded_studio({frame_from(solid_image(10, 6, {0, 0, 0, 255}))});
    studio.crop_box = CropBox{-4, 5, 30, 5};
    validate_crop_box(studio);
    // On the 10 x 6 frame, left -4 clamps to 0 and right 30 to 10, while the empty band 5..5 opens
    // to 4..6.
    EXPECT_EQ(studio.crop_box, (CropBox{0, 4, 10, 6}));
    studio.crop_box.reset();
    validate_crop_box(studio);
    EXPECT_FALSE(studio.crop_box.has_value());
}

TEST(StudioOperations, CropChangesAreStepsToUndoAndRedo)
{
    Studio empty;
    change_crop_box(empty, {1, 1, 4, 4});
    reset_crop_box(empty);
    EXPECT_FALSE(empty.crop_box.has_value());
    EXPECT_FALSE(undo_crop_change(empty));

    Studio studio = loaded_studio({frame_from(solid_image(10, 6, {0, 0, 0, 255}))});
    studio.crop_box = CropBox{0, 0, 10, 6};
    // A drag leaves the box unvalidated; its release commits the clamped box as one step.
    studio.crop_box = CropBox{4, 5, 4, 9};
    // The second argument is the box that undo returns to. The dragged box {4, 5, 4, 9} clamps to
    // {4, 4, 6, 6}.
    commit_crop_box(studio, CropBox{0, 0, 10, 6});
    ASSERT_EQ(studio.crop_box, (CropBox{4, 4, 6, 6}));
    commit_crop_box(studio, CropBox{4, 4, 6, 6}); // a release that changed nothing
    // Change and reset each add a step, giving three in all: the commit, the change to {1, 1, 5,
    // 5} and the reset.
    change_crop_box(studio, {1, 1, 5, 5});
    reset_crop_box(studio);
    ASSERT_EQ(studio.crop_box, (CropBox{0, 0, 10, 6}));
    struct Row {
        bool (*step)(Studio&);
        bool stepped;
        CropBox box;
    };
    // Undo walks back through the three steps, then returns false and leaves the box alone. Redo
    // replays the steps in order and stops the same way.
    const Row table[] = {
        {undo_crop_change, true, {1, 1, 5, 5}},  {undo_crop_change, true, {4, 4, 6, 6}},
        {undo_crop_change, true, {0, 0, 10, 6}}, {undo_crop_change, false, {0, 0, 10, 6}},
        {redo_crop_change, true, {4, 4, 6, 6}},  {redo_crop_change, true, {1, 1, 5, 5}},
        {redo_crop_change, true, {0, 0, 10, 6}}, {redo_crop_change, false, {0, 0, 10, 6}},
    };
    for (std::size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].step(studio), table[i].stepped);
        EXPECT_EQ(studio.crop_box, table[i].box);
    }
}

TEST(StudioOperations, ReadTheStudiosSelectionAndPreviewPosition)
{
    FrameList frames;
    for (int i = 0; i < 6; ++i)
        frames.push_back(frame_from(solid_image(16, 16, {10, 20, 30, 255}), 100, i));
    Studio studio = loaded_studio(std::move(frames));
    studio.settings.start_var = "1";
    studio.settings.end_var = "4";
    studio.preview_index = 3;
    // Start 1 and end 4 select four frames, both ends counted. Preview index 3 is shown as frame 4
    // of 6.
    EXPECT_EQ(selected_source_frames(studio).size(), 4u);
    EXPECT_EQ(calculate_layout(studio, 4), calculate_layout(4, {16, 16}, studio.settings));
    EXPECT_EQ(info_label_text(studio), "Frames: 6   Current frame: 4 / 6   Size: 16 x 16");
    EXPECT_EQ(compute_estimate(studio).estimate.substr(0, 29), "Selected after cull: 4 frames");
    EXPECT_EQ(trimmed_source_size(Studio()), (Size{1, 1}));
}

} // namespace
} // namespace vantelle
