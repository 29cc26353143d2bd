#include "sources/image_sequence_loader.h"

#include "base/constants.h"
#include "base/error.h"
#include "frames/frame_memory.h"
#include "imaging/png_io.h"
#include "sources/still_image_decoder.h"
#include "sources/video_loader.h"
#include "support/frame_sinks.h"
#include "support/image_art.h"
#include "support/image_sequence.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::describe_difference;
using testing_support::TempFolder;

TEST(NaturalLess, OrdersNamesAsPeopleNumberThem)
{
    struct Row {
        const char* first;
        const char* second;
    };
    // Each row is in order: first before second, never the other way round.
    const Row table[] = {
        {"frame2.png", "frame10.png"},     // digits compare as numbers
        {"frame9.png", "frame10.png"},     //
        {"frame007.png", "frame8.png"},    // leading zeros count for nothing
        {"frame0010.png", "frame11.png"},  //
        {"frame01.png", "frame1.png"},     // equal numbers: the bytes decide, so no tie
        {"Frame1.png", "frame2.png"},      // letter case counts for nothing
        {"frame.png", "frame1.png"},       // a name that is a prefix of the other first
        {"a.png", "B.png"},                // names without digits, any case
        {"shot1_frame9", "shot1_frame10"}, // several numbers, each compared
        {"shot2_frame1", "shot10_frame1"}, //
        {"x99999999999999999999998", "x99999999999999999999999"}, // longer than any integer
        {"FRAME1.png", "frame1.png"},                             // equal but for case: bytes
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.first << " < " << r.second);
        EXPECT_TRUE(natural_less(r.first, r.second));
        EXPECT_FALSE(natural_less(r.second, r.first));
    }
    EXPECT_FALSE(natural_less("frame1.png", "frame1.png"));
}

TEST(ImageFilesInFolder, TakesTheImagesDirectlyInItInNaturalOrder)
{
    TempFolder temp;
    const std::vector<std::filesystem::path> written =
        testing_support::write_image_sequence(temp.path() / "render");
    // Not frames: other files, hidden files, folders and what is inside them.
    std::ofstream(temp.path() / "render" / "notes.txt") << "lights: 3";
    std::ofstream(temp.path() / "render" / "._frame3.png") << "side file";
    std::filesystem::create_directory(temp.path() / "render" / "old.png");
    testing_support::write_image_sequence(temp.path() / "render" / "old.png");
    EXPECT_EQ(image_files_in_folder(temp.path() / "render"), written);
}

TEST(ImageFilesInFolder, NamesAFolderWithoutImages)
{
    TempFolder temp;
    std::filesystem::create_directory(temp.path() / "empty");
    std::ofstream(temp.path() / "empty" / "readme.txt") << "renders go here";
    try {
        image_files_in_folder(temp.path() / "empty");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "No images in the folder " + (temp.path() / "empty").string() + ":", 0),
                  0u)
            << e.what();
    }
}

TEST(DecodeImageSequence, CentresEachPictureOnTheLargestSidesKeepingAlpha)
{
    TempFolder temp;
    const std::vector<std::filesystem::path> files =
        testing_support::write_image_sequence(temp.path() / "render");
    FrameList frames;
    std::vector<TaskStep> steps;
    const TaskToken task([&](const TaskStep& step) { steps.push_back(step); });
    testing_support::keep_image_sequence(files, temp.path() / "render", 41, frames, task);

    ASSERT_EQ(frames.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(testing::Message() << "frame" << i + 1);
        EXPECT_EQ(frames[i]->duration_ms, 41);
        EXPECT_EQ(frames[i]->original_index, i);
        EXPECT_FALSE(frames[i]->image.opaque());
        EXPECT_EQ(
            describe_difference(testing_support::sequence_frame(i + 1), *frames[i]->image.pixels()),
            "");
    }
    // Frame 1 (8 x 6) sits one pixel in across; frame 5 (4 x 4) three across and one down;
    // frame 9 (10 x 2) two down. Their transparent first column and half-transparent pixel
    // come along.
    const Image& first = *frames[0]->image.pixels();
    EXPECT_EQ(first.pixel(0, 0).a, 0);
    EXPECT_EQ(first.pixel(1, 0).a, 0);
    EXPECT_EQ(first.pixel(2, 0), (Rgba{20, 0, 0, 128}));
    EXPECT_EQ(first.pixel(3, 0), (Rgba{20, 235, 7, 255}));
    EXPECT_EQ(first.pixel(9, 5).a, 0);
    const Image& fifth = *frames[4]->image.pixels();
    EXPECT_EQ(fifth.pixel(4, 1), (Rgba{100, 0, 0, 128}));
    EXPECT_EQ(fifth.pixel(6, 4), (Rgba{100, 155, 7, 255}));
    EXPECT_EQ(fifth.pixel(7, 4).a, 0);
    EXPECT_EQ(fifth.pixel(6, 5).a, 0);
    const Image& ninth = *frames[8]->image.pixels();
    EXPECT_EQ(ninth.pixel(9, 1).a, 0);
    EXPECT_EQ(ninth.pixel(9, 2), (Rgba{180, 75, 7, 255}));
    EXPECT_EQ(ninth.pixel(9, 4).a, 0);
    // A smaller picture is held at its own size, and knows its visible pixels without its frame.
    EXPECT_EQ(frames[4]->image.held_bytes(), 4u * 4 * 4);
    EXPECT_EQ(visible_bounds_in(frames[4]->image, {0, 0, 10, 6}), (Box{4, 1, 7, 5}));

    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps.back().kind, TaskStepKind::FramesDecoded);
    EXPECT_EQ(std::pair(steps.back().done, steps.back().total), std::pair(12, 12));
}

TEST(DecodeImageSequence, NamesTheFileThatCannotBeReadBeforeDecodingAny)
{
    TempFolder temp;
    std::vector<std::filesystem::path> files =
        testing_support::write_image_sequence(temp.path() / "render");
    const struct {
        const char* name;
        const char* contents;
        const char* reason;
    } table[] = {{"frame13.png", "not a picture", "frame13.png"},
                 {"frame13.jpg", "not a picture either", "frame13.jpg"}};
    for (const auto& r : table) {
        SCOPED_TRACE(r.name);
        if (std::string(r.name).ends_with(".jpg") && !video_decoding_available())
            continue;
        const std::filesystem::path bad = temp.path() / "render" / r.name;
        std::ofstream(bad, std::ios::binary) << r.contents;
        std::vector<std::filesystem::path> with_bad = files;
        with_bad.push_back(bad);
        FrameList frames;
        try {
            testing_support::keep_image_sequence(with_bad, temp.path() / "render", 100, frames);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(r.reason), std::string::npos) << e.what();
        }
        EXPECT_TRUE(frames.empty());
        std::filesystem::remove(bad);
    }

    // A picture wider than any source may be is refused by its header alone.
    const std::filesystem::path wide = temp.path() / "render" / "frame13.png";
    write_png(Image(MAX_SOURCE_SIDE + 1, 1), wide);
    files.push_back(wide);
    FrameList frames;
    try {
        testing_support::keep_image_sequence(files, temp.path() / "render", 100, frames);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "The picture is 16385 x 1 pixels, larger than the 16384 x "
                                         "16384 that can be loaded: frame13.png");
    }
    EXPECT_TRUE(frames.empty());
}

TEST(DecodeImageSequence, RefusesFramesThatWouldNotFitTheMemoryBudget)
{
    TempFolder temp;
    const std::vector<std::filesystem::path> files =
        testing_support::write_image_sequence(temp.path() / "render");
    // A byte short of the 2064 bytes the twelve pictures take at their own sizes (ten of
    // 8 x 6, one of 4 x 4, one of 10 x 2): no frame is decoded.
    const FrameBudget budget{2063};
    FrameList frames;
    EXPECT_THROW(testing_support::keep_image_sequence(files, temp.path() / "render", 100, frames,
                                                      TaskToken::unattended(), budget),
                 Error);
    EXPECT_TRUE(frames.empty());
}

TEST(DecodeImageSequence, ReadsAJpegThroughFfmpeg)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without FFmpeg, which reads pictures other than PNG";
    const std::filesystem::path jpeg =
        testing_support::test_data_dir() / "images" / "red_blue_halves.jpg";
    EXPECT_EQ(still_image_size(jpeg), (Size{16, 8}));
    FrameList frames;
    testing_support::keep_image_sequence({jpeg}, jpeg, 100, frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0]->image.opaque());
    const Image& picture = *frames[0]->image.pixels();
    ASSERT_EQ(picture.size(), (Size{16, 8}));
    const auto near = [](Rgba got, Rgba want) {
        return std::abs(got.r - want.r) <= 8 && std::abs(got.g - want.g) <= 8 &&
               std::abs(got.b - want.b) <= 8 && got.a == 255;
    };
    EXPECT_TRUE(near(picture.pixel(2, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(near(picture.pixel(13, 4), {0, 0, 255, 255}));
}

} // namespace
} // namespace vantelle
