/*
 * Tests the GIF loader end to end. Each test builds a file with make_gif from a GifRecipe of
 * screen size, global colours and image specs, writes it to a temporary folder, and decodes it
 * with keep_gif into a FrameList. Frames are compared with art in which 'r', 'g', 'b', '#' and 'k'
 * are the table's colours and '.' is a transparent pixel. Covered are composing each image over
 * the whole screen, disposal, transparency, interlacing, local tables, durations, damaged,
 * truncated and oversized files, and memory and pixel limits. When decoding fails, the frames kept
 * before the error must remain in the list.
 */
#include "sources/gif_loader.h"

#include "base/error.h"
#include "frames/frame_memory.h"
#include "gif_test_helpers.h"
#include "sources/source_memory.h"
#include "support/frame_sinks.h"
#include "support/image_art.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelle {
namespace {

namespace fs = std::filesystem;
using testing_support::describe_difference;
using testing_support::GifColour;
using testing_support::GifImageSpec;
using testing_support::GifRecipe;
using testing_support::image_from_art;
using testing_support::make_gif;
using testing_support::TempFolder;
using testing_support::write_bytes;

// Index i of this table draws as the image_from_art character "rgb#k"[i].
const std::vector<GifColour> COLOURS = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}};

// An image whose rows are written as digits, one colour index per character.
GifImageSpec image_at(int left, int top, std::initializer_list<const char*> rows)
{
    // Width comes from the rows, so the last row's length wins and all rows should match. Indices
    // are appended row by row, one digit each, so only indices 0 to 9 can be written.
    GifImageSpec image;
    image.left = left;
    image.top = top;
    image.height = static_cast<int>(rows.size());
    for (const char* row : rows) {
        image.width = static_cast<int>(std::string(row).size());
        for (const char* c = row; *c; ++c)
            image.indices.push_back(static_cast<std::uint8_t>(*c - '0'));
    }
    return image;
}

// A transparent index of -1 leaves the flag cleared, as the transparency rows use it.
GifImageSpec with_control(GifImageSpec image, int delay_cs, int disposal = 0, int transparent = -1)
{
    image.has_control = true;
    image.delay_cs = delay_cs;
    image.disposal = disposal;
    image.transparent = transparent;
    return image;
}

class GifLoaderTest : public ::testing::Test {
protected:
    // A name already written in the test's folder is written over.
    fs::path write(const GifRecipe& recipe, const std::string& name = "test.gif")
    {
        const fs::path path = folder_.path() / name;
        write_bytes(path, make_gif(recipe));
        return path;
    }

    FrameList decode(const GifRecipe& recipe)
    {
        FrameList frames;
        testing_support::keep_gif(write(recipe), frames);
        return frames;
    }

    // Decodes a file that must fail; returns the message and leaves the frames kept before it.
    std::string failure(const fs::path& path, FrameList& frames, FrameBudget budget = {})
    {
        // keep_gif fills `frames` as it decodes, so after the throw the list holds the frames
        // decoded before the error. A decode that succeeds is itself a failure and yields an empty
        // message.
        try {
            testing_support::keep_gif(path, frames, TaskToken::unattended(), budget);
        } catch (const Error& e) {
            return e.what();
        }
        ADD_FAILURE() << "decoding " << path.filename() << " succeeded";
        return "";
    }

    TempFolder folder_;
};

TEST_F(GifLoaderTest, FramesAreTheWholeScreenAfterEachImage)
{
    GifRecipe recipe{4, 2, COLOURS, {}};
    // Each frame is the whole 4 x 2 screen after its image. The second image adds green and blue
    // at (2,1) and (3,1). The third paints white over the origin, and pixels no image touched stay
    // transparent.
    recipe.images = {image_at(0, 0, {"00", "00"}), // background colour is never used
                     image_at(2, 1, {"12"}),       // lower right corner
                     with_control(image_at(0, 0, {"3"}), 5)};
    const FrameList frames = decode(recipe);
    ASSERT_EQ(frames.size(), 3u);
    const std::vector<Image> expected = {image_from_art({"rr..", "rr.."}),
                                         image_from_art({"rr..", "rrgb"}),
                                         image_from_art({"#r..", "rrgb"})};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        // original_index counts images in file order, one frame each.
        EXPECT_EQ(frames[i]->original_index, static_cast<int>(i));
        EXPECT_EQ(describe_difference(expected[i], *frames[i]->image.pixels()), "");
    }
}

TEST_F(GifLoaderTest, DisposalDecidesWhatTheNextImageIsDrawnOver)
{
    const struct {
        int disposal;
        std::initializer_list<const char*> after;
    } rows[] = {{0, {"rbbr", "rrrr"}},  // unspecified: left in place
                {1, {"rbbr", "rrrr"}},  // do not dispose
                {2, {"r..r", "rrrr"}},  // rectangle cleared to transparent, not the background
                {3, {"rrrr", "rrrr"}},  // what was there before the image
                {5, {"rbbr", "rrrr"}}}; // undefined codes keep the image
    for (const auto& row : rows) {
        SCOPED_TRACE("disposal " + std::to_string(row.disposal));
        GifRecipe recipe{4, 2, COLOURS, {}};
        // The middle image carries the disposal under test. The last one-pixel image only produces
        // a third frame, which shows what the disposal left.
        recipe.images = {image_at(0, 0, {"0000", "0000"}),
                         with_control(image_at(1, 0, {"22"}), 10, row.disposal),
                         image_at(3, 1, {"0"})};
        const FrameList frames = decode(recipe);
        ASSERT_EQ(frames.size(), 3u);
        // Disposal acts after the frame is taken, so the second frame shows the blue pair whatever
        // the code.
        EXPECT_EQ(describe_difference(image_from_art({"rbbr", "rrrr"}), *frames[1]->image.pixels()),
                  "");
        EXPECT_EQ(describe_difference(image_from_art(row.after), *frames[2]->image.pixels()), "");
    }
}

TEST_F(GifLoaderTest, RestoringPreviousGoesBackToTheEmptyCanvasForTheFirstImage)
{
    GifRecipe recipe{2, 1, COLOURS, {}};
    // Disposal 3 on the first image restores the canvas from before it, which is empty, so the
    // second frame has only blue at (1,0) on transparency.
    recipe.images = {with_control(image_at(0, 0, {"01"}), 10, 3), image_at(1, 0, {"2"})};
    const FrameList frames = decode(recipe);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(describe_difference(image_from_art({"rg"}), *frames[0]->image.pixels()), "");
    EXPECT_EQ(describe_difference(image_from_art({".b"}), *frames[1]->image.pixels()), "");
}

TEST_F(GifLoaderTest, TransparencyFollowsTheFlagAndItsIndex)
{
    const struct {
        const char* name;
        int transparent;
        const char* second_frame;
    } rows[] = {{"flag set, index 2", 2, "ggr"},
                {"flag cleared", -1, "bbr"},
                {"an index past the table no pixel uses", 200, "bbr"}};
    // The first image paints all three pixels green. Where the second image's index 2 is
    // transparent the green beneath stays (ggr); otherwise blue shows (bbr). Index 200 lies past
    // the five colours and no pixel uses it, so nothing becomes transparent.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GifRecipe recipe{3, 1, COLOURS, {}};
        recipe.images = {image_at(0, 0, {"111"}),
                         with_control(image_at(0, 0, {"220"}), 10, 0, row.transparent)};
        const FrameList frames = decode(recipe);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(
            describe_difference(image_from_art({row.second_frame}), *frames[1]->image.pixels()),
            "");
    }
}

// Some encoders write a control block of five bytes (or more); its first four still hold the
// delay, the disposal and the transparency. One of three bytes lacks the delay's high byte and
// the transparent index, and is ignored.
TEST_F(GifLoaderTest, AControlBlockOfAnotherLengthIsReadForItsFirstFourBytes)
{
    GifRecipe recipe{3, 1, COLOURS, {}};
    recipe.images = {image_at(0, 0, {"111"}), with_control(image_at(0, 0, {"220"}), 30, 0, 2)};
    const std::string standard = make_gif(recipe);
    // The standard control block has introducer, label and length byte 4; the recipe gives only
    // the second image one.
    const std::string control("\x21\xF9\x04", 3);
    const std::size_t at = standard.find(control);
    ASSERT_NE(at, std::string::npos);
    const struct {
        const char* name;
        int length;
        int duration_ms;
        const char* second_frame;
    } rows[] = {{"five bytes", 5, 300, "ggr"},
                {"eight bytes", 8, 300, "ggr"},
                {"three bytes", 3, 100, "bbr"}};
    // The delay of 30 gives 300 ms when the block is read. A three-byte block is ignored, so the
    // second frame gets the 100 ms of a file with no delay, and no transparency.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The four standard bytes, cut or padded with zeros to the row's length.
        std::string fields = standard.substr(at + 3, 4);
        fields.resize(static_cast<std::size_t>(row.length), '\0');
        // Keeps introducer and label, writes the row's length byte and fields, and skips the old
        // length byte and four fields, so the original terminator follows the new fields.
        const std::string bytes = standard.substr(0, at + 2) + static_cast<char>(row.length) +
                                  fields + standard.substr(at + 7);
        const fs::path path = folder_.path() / "control.gif";
        write_bytes(path, bytes);
        FrameList frames;
        testing_support::keep_gif(path, frames);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[1]->duration_ms, row.duration_ms);
        EXPECT_EQ(
            describe_difference(image_from_art({row.second_frame}), *frames[1]->image.pixels()),
            "");
    }
}

// A zero byte where a block should start (a sub-block terminator too many) is skipped, as
// browsers skip it, wherever it sits between blocks.
TEST_F(GifLoaderTest, AStrayZeroBetweenBlocksIsSkipped)
{
    GifRecipe recipe{3, 1, COLOURS, {}};
    recipe.images = {with_control(image_at(0, 0, {"111"}), 20),
                     with_control(image_at(0, 0, {"220"}), 30, 0, 2)};
    const std::string clean = make_gif(recipe);
    const std::size_t second_control = clean.find(std::string("\x21\xF9\x04", 3), 20);
    ASSERT_NE(second_control, std::string::npos);
    const struct {
        const char* name;
        std::size_t at;
        int zeros;
    } rows[] = {{"before a control block", second_control, 1},
                {"between a control block and its image", second_control + 8, 1},
                {"two before the trailer", clean.size() - 1, 2}};
    // second_control + 8 is just past an eight-byte control block (three header bytes, four
    // fields, terminator), between it and its image. clean.size() - 1 is just before the file's
    // last byte.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = folder_.path() / "stray.gif";
        write_bytes(path, clean.substr(0, row.at) +
                              std::string(static_cast<std::size_t>(row.zeros), '\0') +
                              clean.substr(row.at));
        FrameList frames;
        testing_support::keep_gif(path, frames);
        ASSERT_EQ(frames.size(), 2u);
        // 200 and 300 ms show that both control blocks were still read with their images once the
        // zeros were skipped.
        EXPECT_EQ(frames[0]->duration_ms, 200);
        EXPECT_EQ(frames[1]->duration_ms, 300);
        EXPECT_EQ(describe_difference(image_from_art({"ggg"}), *frames[0]->image.pixels()), "");
        EXPECT_EQ(describe_difference(image_from_art({"ggr"}), *frames[1]->image.pixels()), "");
    }
}

// Optimisers write the colour table's size as the transparent index and use it for the
// transparent pixels: they show what lies beneath, where any other index past the table is
// still refused.
TEST_F(GifLoaderTest, ATransparentIndexPastTheTableStillMakesItsPixelsTransparent)
{
    const std::vector<GifColour> two = {{255, 0, 0}, {0, 255, 0}}; // r, g: a table of 2
    GifRecipe recipe{3, 1, two, {}};
    recipe.images = {image_at(0, 0, {"111"}), with_control(image_at(0, 0, {"202"}), 10, 0, 2)};
    const FrameList frames = decode(recipe);
    ASSERT_EQ(frames.size(), 2u);
    // Index 2 equals the table's size, so it lies past both colours. As the transparent index it
    // shows the green beneath: grg.
    EXPECT_EQ(describe_difference(image_from_art({"grg"}), *frames[1]->image.pixels()), "");

    // Index 3 is past the table and is not the transparent index, so the load fails.
    recipe.images[1] = with_control(image_at(0, 0, {"203"}), 10, 0, 2);
    FrameList kept;
    EXPECT_NE(failure(write(recipe, "past.gif"), kept).find("colour table does not have"),
              std::string::npos);
}

TEST_F(GifLoaderTest, ImagesAreClippedToTheScreen)
{
    GifRecipe recipe{3, 2, COLOURS, {}};
    recipe.images = {
        with_control(image_at(2, 1, {"12", "12"}), 10, 2), // half outside, then cleared
        image_at(0, 0, {"000"}), image_at(200, 0, {"1"}),  // wholly outside
        image_at(0, 5, {"2"})};
    const FrameList frames = decode(recipe);
    ASSERT_EQ(frames.size(), 4u);
    // Only the upper left pixel (2,1) of the 2 x 2 image lies on the 3 x 2 screen, so only its
    // green shows; disposal 2 clears it before the next image.
    EXPECT_EQ(describe_difference(image_from_art({"...", "..g"}), *frames[0]->image.pixels()), "");
    EXPECT_EQ(describe_difference(image_from_art({"rrr", "..."}), *frames[1]->image.pixels()), "");
    // Images wholly outside the screen leave the canvas as it was, yet each still makes a frame.
    EXPECT_EQ(describe_difference(*frames[1]->image.pixels(), *frames[2]->image.pixels()), "");
    EXPECT_EQ(describe_difference(*frames[1]->image.pixels(), *frames[3]->image.pixels()), "");
}

TEST_F(GifLoaderTest, InterlacedRowsLandInDisplayOrder)
{
    // Ten rows reach all four interlace passes. The same rows are given with and without the flag,
    // and both files must show the picture in the same display order.
    GifImageSpec image = image_at(0, 0, {"0", "1", "2", "3", "4", "0", "1", "2", "3", "4"});
    const FrameList plain = decode(GifRecipe{1, 10, COLOURS, {image}});
    image.interlaced = true;
    const FrameList interlaced = decode(GifRecipe{1, 10, COLOURS, {image}});
    ASSERT_EQ(interlaced.size(), 1u);
    const Image expected = image_from_art({"r", "g", "b", "#", "k", "r", "g", "b", "#", "k"});
    EXPECT_EQ(describe_difference(expected, *plain[0]->image.pixels()), "");
    EXPECT_EQ(describe_difference(expected, *interlaced[0]->image.pixels()), "");
}

TEST_F(GifLoaderTest, LocalColourTableWinsOverTheGlobalOne)
{
    GifImageSpec local = image_at(1, 0, {"0"});
    // The local table maps 0 to blue and 1 to green for that image only. The next image's index 1
    // is the global green at (0,0), giving gb.
    local.local_colours = {{0, 0, 255}, {0, 255, 0}};
    GifRecipe recipe{2, 1, COLOURS, {image_at(0, 0, {"0"}), local, image_at(0, 0, {"1"})}};
    const FrameList frames = decode(recipe);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(describe_difference(image_from_art({"rb"}), *frames[1]->image.pixels()), "");
    EXPECT_EQ(describe_difference(image_from_art({"gb"}), *frames[2]->image.pixels()), "");
}

TEST_F(GifLoaderTest, DurationsComeFromTheControlBlocks)
{
    const GifImageSpec bare = image_at(0, 0, {"0"});
    // Delays are in hundredths, so 7 gives 70 ms. An image without a control block takes the first
    // image's duration, or 100 ms when the first image has none. A delay of 0 becomes 100 ms, and
    // 65535 is kept whole as 655350 ms.
    const struct {
        const char* name;
        std::vector<GifImageSpec> images;
        std::vector<int> durations_ms;
    } rows[] = {
        {"no control block anywhere", {bare, bare, bare}, {100, 100, 100}},
        {"first delay stands in for missing ones",
         {with_control(bare, 7), bare, with_control(bare, 25), bare},
         {70, 70, 250, 70}},
        {"a delay of 0 shows for 100 ms",
         {with_control(bare, 0), bare, with_control(bare, 3)},
         {100, 100, 30}},
        {"first image without a control block",
         {bare, with_control(bare, 4), bare},
         {100, 40, 100}},
        {"largest delay", {with_control(bare, 65535)}, {655350}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FrameList frames = decode(GifRecipe{1, 1, COLOURS, row.images});
        std::vector<int> durations;
        for (const FramePtr& frame : frames)
            durations.push_back(frame->duration_ms);
        EXPECT_EQ(durations, row.durations_ms);
    }
}

TEST_F(GifLoaderTest, EarlyEndOfImageDataKeepsWhatArrived)
{
    // missing_pixels drops pixels from the end of the 9. Dropping 5 leaves row 0 and one pixel of
    // row 1; dropping 6 leaves row 0. Interlaced, three rows are stored as 0, 2, 1, so dropping 2
    // cuts into row 1. Row 2 lies below the 3 x 2 screen, and the second image must still decode.
    const struct {
        const char* name;
        bool interlaced;
        int missing;
        std::initializer_list<const char*> expected;
    } rows[] = {{"mid-row", false, 5, {"bbb", "b.."}},
                {"whole rows", false, 6, {"bbb", "..."}},
                {"interlaced, in the last pass", true, 2, {"bbb", "b.."}},
                {"no pixel at all", false, 6 + 3, {"...", "..."}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GifImageSpec image = image_at(0, 0, {"222", "222", "222"});
        image.interlaced = row.interlaced;
        image.missing_pixels = row.missing;
        GifRecipe recipe{3, 2, COLOURS, {image, image_at(0, 0, {"1"})}};
        const FrameList frames = decode(recipe);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(describe_difference(image_from_art(row.expected), *frames[0]->image.pixels()),
                  "");
    }
}

TEST_F(GifLoaderTest, UnicodeFileNameLoads)
{
    // The name holds non-ASCII letters and a symbol in UTF-8, so the path must reach the file
    // system unchanged.
    const fs::path path = write(GifRecipe{1, 1, COLOURS, {image_at(0, 0, {"3"})}},
                                reinterpret_cast<const char*>(u8"ĉapelo ✓.gif"));
    FrameList frames;
    testing_support::keep_gif(path, frames);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(describe_difference(image_from_art({"#"}), *frames[0]->image.pixels()), "");
}

TEST_F(GifLoaderTest, UnreadableFilesAreRefusedWithTheirName)
{
    const std::string tiny = make_gif(GifRecipe{1, 1, COLOURS, {image_at(0, 0, {"0"})}});
    // Nine bytes end inside the screen descriptor. 20000 x 16384 and 16385 x 16385 both hold more
    // pixels than 16384 x 16384 and are refused, while ALongStripLoads shows 65535 x 1 is
    // accepted. A screen of zero width is refused too.
    const struct {
        const char* name;
        std::string bytes;
        const char* message_part;
    } rows[] = {
        {"text.gif", "This is plain text, not a picture at all.", "Not a GIF file: text.gif"},
        {"empty.gif", "", "empty.gif"},
        {"stub.gif", "GIF", "Not a GIF file: stub.gif"},
        {"header.gif", tiny.substr(0, 9), "truncated: header.gif"},
        // More pixels than 16384 x 16384, whatever the shape; a long strip is no such picture.
        {"huge.gif", make_gif(GifRecipe{20000, 16384, COLOURS, {image_at(0, 0, {"0"})}}),
         "is 20000 x 16384 pixels, more than the 16384 x 16384 that can be loaded: huge.gif"},
        {"tall.gif", make_gif(GifRecipe{16385, 16385, COLOURS, {image_at(0, 0, {"0"})}}),
         "more than the 16384 x 16384"},
        {"zero.gif", make_gif(GifRecipe{0, 5, COLOURS, {image_at(0, 0, {"0"})}}), "zero.gif"},
        {"no-image.gif", make_gif(GifRecipe{8, 8, COLOURS, {}}), "No frames found."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = folder_.path() / row.name;
        write_bytes(path, row.bytes);
        FrameList frames;
        const std::string message = failure(path, frames);
        EXPECT_NE(message.find(row.message_part), std::string::npos) << message;
        // A failure in the header or screen leaves no frame behind.
        EXPECT_TRUE(frames.empty());
    }
}

// Without a global or local table the colours are the decoder's to choose: a grey ramp over
// the indices the code size can write (8 bits here), so the picture keeps its light and dark.
TEST_F(GifLoaderTest, AGifWithoutAnyColourTableLoadsInGreys)
{
    GifImageSpec image;
    image.width = 3;
    image.height = 1;
    image.indices = {0, 1, 255};
    const FrameList frames = decode(GifRecipe{3, 1, {}, {image}});
    ASSERT_EQ(frames.size(), 1u);
    // Index i becomes grey i, so 1 gives 1,1,1 and 255 gives white.
    EXPECT_EQ(frames[0]->image.pixels()->pixel(0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(frames[0]->image.pixels()->pixel(1, 0), (Rgba{1, 1, 1, 255}));
    EXPECT_EQ(frames[0]->image.pixels()->pixel(2, 0), (Rgba{255, 255, 255, 255}));
}

TEST_F(GifLoaderTest, ALongStripLoads)
{
    // 65535 is the most a GIF's 16-bit size fields hold. Either strip has 65535 pixels, far under
    // the area limit.
    for (const Size size : {Size{65535, 1}, Size{1, 65535}}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        GifImageSpec strip;
        strip.width = size.width;
        strip.height = size.height;
        strip.indices.assign(65535, 1);
        // The last index differs, so the far corner shows that every pixel of the strip landed in
        // place.
        strip.indices.back() = 2;
        const FrameList frames = decode(GifRecipe{size.width, size.height, COLOURS, {strip}});
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0]->image.size(), size);
        EXPECT_EQ(frames[0]->image.pixels()->pixel(0, 0), (Rgba{0, 255, 0, 255}));
        EXPECT_EQ(frames[0]->image.pixels()->pixel(size.width - 1, size.height - 1),
                  (Rgba{0, 0, 255, 255}));
    }
}

TEST_F(GifLoaderTest, FailuresMidFileKeepTheFramesBefore)
{
    const GifImageSpec good = image_at(0, 0, {"01"});
    const std::string two_images = make_gif(GifRecipe{2, 1, COLOURS, {good, good}});
    const std::string one_image = make_gif(GifRecipe{2, 1, COLOURS, {good}, false});
    // cut.gif loses its last four bytes, inside the second image. bad-colour.gif uses index 9,
    // past the table.
    const struct {
        const char* name;
        std::string bytes;
        const char* message_part;
    } rows[] = {
        {"cut.gif", two_images.substr(0, two_images.size() - 4), "truncated: cut.gif"},
        {"bad-colour.gif", make_gif(GifRecipe{2, 1, COLOURS, {good, image_at(0, 0, {"09"})}}),
         "colour table does not have"},
        {"stray-byte.gif", one_image + "", "damaged at image 2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = folder_.path() / row.name;
        write_bytes(path, row.bytes);
        FrameList frames;
        const std::string message = failure(path, frames);
        EXPECT_NE(message.find(row.message_part), std::string::npos) << message;
        // Each failure comes at the second image, so the first frame is kept.
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(describe_difference(image_from_art({"rg"}), *frames[0]->image.pixels()), "");
    }
}

TEST_F(GifLoaderTest, MissingTrailerIsAccepted)
{
    // The final false leaves out the trailer; after a complete image the end of the file ends the
    // stream.
    const FrameList frames = decode(GifRecipe{2, 1, COLOURS, {image_at(0, 0, {"01"})}, false});
    EXPECT_EQ(frames.size(), 1u);
}

// peterdn/animated_loop.gif holds four images; its last image's data runs from byte 825 to 871.
TEST_F(GifLoaderTest, TruncatedRealAnimationKeepsEarlierFrames)
{
    const fs::path source = testing_support::gif_suite_dir() / "peterdn" / "animated_loop.gif";
    if (!fs::exists(source))
        GTEST_SKIP() << "GIF conformance data not found at " << source;
    FrameList whole;
    testing_support::keep_gif(source, whole);
    ASSERT_EQ(whole.size(), 4u);

    const std::string bytes = testing_support::read_file_bytes(source);
    const struct {
        std::size_t keep;
        std::size_t frames;
    } rows[] = {{400, 0}, {bytes.size() - 10, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE("cut after " + std::to_string(row.keep) + " bytes");
        const fs::path path = folder_.path() / "animated_loop.gif";
        write_bytes(path, bytes.substr(0, row.keep));
        FrameList frames;
        const std::string message = failure(path, frames);
        EXPECT_EQ(message, "The GIF file is truncated: animated_loop.gif");
        ASSERT_EQ(frames.size(), row.frames);
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_TRUE(frames[i]->image == whole[i]->image) << "frame " << i;
    }
}

TEST_F(GifLoaderTest, MemoryBudgetStopsTheLoad)
{
    // The four frames of 10 x 10 need 400 bytes held as indices and 400 more for the RGBA
    // picture they are composed on; the file's images are counted before any is decoded.
    const FrameBudget budget{700};
    const GifImageSpec image = image_at(0, 0, {"0"});
    const fs::path path = write(GifRecipe{10, 10, COLOURS, {image, image, image, image}});
    FrameList frames;
    const std::string message = failure(path, frames, budget);
    // The need is checked before any image is decoded, so the list stays empty.
    EXPECT_EQ(message, "Not enough memory to load test.gif: its 4 frames of 10 x 10 pixels need "
                       "about 800 bytes, but only 700 bytes is available.");
    EXPECT_EQ(frames.size(), 0u);
}

// 204 bytes: eight one-pixel images on a 16384 x 16384 screen, which every decode would hold as
// eight whole pictures.
TEST_F(GifLoaderTest, FramesHoldingTooManyPixelsInAllAreRefusedByEveryDecode)
{
    const GifImageSpec dot = image_at(0, 0, {"1"});
    // 8 x 16384 x 16384 is 2147483648 pixels, the 2147 million of the message. The limit of 1073
    // million is four such frames, 1073741824 pixels. keep_gif and pass_gif must refuse the file
    // with the same message.
    const fs::path path = write(GifRecipe{16384, 16384, COLOURS, std::vector(8, dot)});
    const std::string expected = "The GIF's 8 frames of 16384 x 16384 pixels hold 2147 million "
                                 "pixels in all, more than the 1073 million that can be loaded "
                                 "(every frame takes the whole picture area, however small its "
                                 "image): test.gif";
    FrameList held;
    EXPECT_EQ(failure(path, held), expected);
    FrameList passed;
    try {
        // The callback does nothing, since the refusal must come before any frame reaches it.
        testing_support::pass_gif(path, passed, [](const SourceFrame&, const Image&, int) {});
        ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), expected);
    }
    // Four such frames are within the limit: the rule counts pixels, not the screen alone.
    EXPECT_NO_THROW(check_frame_pixels(path, "GIF", MemoryNeed{4, {16384, 16384}, 0.0}));
}

} // namespace
} // namespace vantelle
