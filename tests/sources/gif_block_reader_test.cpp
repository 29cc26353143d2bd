/*
 * Checks GifBlockReader, which walks the blocks of a GIF held in memory. It is called in a fixed
 * order: read_screen, read_global_table, then next_image until it returns nothing, with image_data
 * giving each image's LZW bytes. The first test uses hand-built byte strings covering tolerated
 * oddities: a missing trailer, stray zeros, control blocks of other lengths and unknown
 * extensions. It also covers the errors for truncated or damaged input. The second test compares
 * the reader with giflib across a conformance suite.
 */
#include "sources/gif_block_reader.h"

#include "base/error.h"
#include "support/test_paths.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes `a` by value, so chained sums such as HEADER + IMAGE + TRAILER extend a copy and never the
// constants.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 2 x 1 screen with a global table of black and white.
const Bytes HEADER = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
// LZW code size 2, then codes clear, 0, 1, end in one sub-block.
const Bytes DATA = {2, 2, 0x44, 0x0a, 0};
// A 2 x 1 image at the screen's origin with the data above.
const Bytes IMAGE = Bytes{0x2c, 0, 0, 0, 0, 2, 0, 1, 0, 0} + DATA;
// The byte that ends the block stream; rows without it show that the reader also stops at the end
// of the bytes.
const Bytes TRAILER = {0x3b};

// A control block: disposal 2, transparent index 1, a delay of 7 hundredths; `length` bytes.
Bytes control_block(std::uint8_t length)
{
    // For length 4, the seven bytes are the introducer, the label, the length byte and the four
    // fields. resize drops the last byte for a length of 3, and pads with 0xee for 5 or more,
    // before the zero terminator is appended.
    Bytes block = {0x21, 0xf9, length, (2 << 2) | 1, 7, 0, 1};
    block.resize(3 + std::size_t{length}, 0xee);
    return block + Bytes{0};
}

// What the reader makes of `file`: one line per image, then how the walk ended.
std::string walk(const Bytes& file)
{
    // Any Error thrown appends its message to the text, so a row can expect the lines read before
    // a failure followed by the message. "t.gif" is the name that messages end with.
    std::string text;
    GifBlockReader reader(file, "t.gif");
    try {
        const Size screen = reader.read_screen();
        text += "screen " + std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                " global " + std::to_string(reader.read_global_table().size() / 3) + "\n";
        while (const std::optional<GifImageBlock> image = reader.next_image()) {
            text += "image " + std::to_string(image->width) + "x" + std::to_string(image->height) +
                    "+" + std::to_string(image->left) + "+" + std::to_string(image->top);
            if (image->interlaced)
                text += " interlaced";
            if (!image->local_table.empty())
                text += " local " + std::to_string(image->local_table.size() / 3);
            if (const auto& c = image->control)
                text += " control " + std::to_string(c->delay_cs) + "/" +
                        std::to_string(c->disposal) + "/" + std::to_string(c->transparent);
            text += " code " + std::to_string(image->min_code_size) + " data";
            // image_data joins the image's sub-blocks: the two-sub-block row gives the same 44 0a
            // as the single sub-block.
            for (const std::uint8_t byte : reader.image_data(*image)) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02x", byte);
                text += hex;
            }
            text += "\n";
        }
        text += "end";
    } catch (const Error& e) {
        text += e.what();
    }
    return text;
}

TEST(GifBlockReader, WalksTheBlocksAsBrowsersRead)
{
    const std::string SCREEN = "screen 2x1 global 2\n";
    const std::string PLAIN = "image 2x1+0+0 code 2 data 44 0a\n";
    const std::string CONTROLLED = "image 2x1+0+0 control 7/2/1 code 2 data 44 0a\n";
    Bytes local = IMAGE;
    local[9] = 0x80 | 0x40; // a table of two colours, interlaced
    // Six bytes, two colours of three, inserted right after the ten-byte descriptor whose packed
    // byte sits at index 9.
    local.insert(local.begin() + 10, {1, 2, 3, 4, 5, 6});
    Bytes cut = HEADER + IMAGE;
    cut[cut.size() - 4] = 5; // a sub-block longer than the bytes left
    // The same image with its data in one-byte sub-blocks: code size 2, then length 1 with 0x44,
    // length 1 with 0x0a, and the terminator.
    Bytes two_blocks = HEADER + Bytes{0x2c, 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 1, 0x44, 1, 0x0a, 0};
    // The whole text is compared for each row, so both what is read and where the walk stops are
    // checked.
    const struct {
        const char* what;
        Bytes file;
        std::string expected;
    } rows[] = {
        {"one image and the trailer", HEADER + IMAGE + TRAILER, SCREEN + PLAIN + "end"},
        {"bytes after the trailer are not read", HEADER + IMAGE + TRAILER + Bytes{0x42, 0x2c},
         SCREEN + PLAIN + "end"},
        {"no trailer after a complete image", HEADER + IMAGE + IMAGE,
         SCREEN + PLAIN + PLAIN + "end"},
        {"a stray zero between blocks", HEADER + IMAGE + Bytes{0} + IMAGE + TRAILER,
         SCREEN + PLAIN + PLAIN + "end"},
        {"a control block of four bytes, for the next image only",
         HEADER + control_block(4) + IMAGE + IMAGE + TRAILER, SCREEN + CONTROLLED + PLAIN + "end"},
        {"a control block of five bytes is read for its first four",
         HEADER + control_block(5) + IMAGE + TRAILER, SCREEN + CONTROLLED + "end"},
        {"a control block too short leaves the one before in force",
         HEADER + control_block(4) + control_block(3) + IMAGE + TRAILER,
         SCREEN + CONTROLLED + "end"},
        {"an unknown extension is skipped",
         HEADER + Bytes{0x21, 0x99, 3, 'a', 'b', 'c', 2, 'd', 'e', 0} + IMAGE + TRAILER,
         SCREEN + PLAIN + "end"},
        {"a local table", HEADER + local + TRAILER,
         SCREEN + "image 2x1+0+0 interlaced local 2 code 2 data 44 0a\nend"},
        {"data in two sub-blocks", two_blocks + TRAILER, SCREEN + PLAIN + "end"},
        {"an image without pixels and without data",
         HEADER + Bytes{0x2c, 0, 0, 0, 0, 0, 0, 1, 0, 0} + IMAGE,
         SCREEN + "image 0x1+0+0 code 0 data\n" + PLAIN + "end"},
        {"a truncated sub-block", cut, SCREEN + "The GIF file is truncated: t.gif"},
        {"a truncated extension", HEADER + IMAGE + Bytes{0x21, 0xf9, 4, 0},
         SCREEN + PLAIN + "The GIF file is truncated: t.gif"},
        {"a byte that starts no record", HEADER + IMAGE + Bytes{0x42},
         SCREEN + PLAIN + "The GIF file is damaged at image 2 (Wrong record type detected): t.gif"},
        {"a global table cut short", Bytes(HEADER.begin(), HEADER.end() - 1),
         "The GIF file is truncated: t.gif"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(walk(row.file), row.expected);
    }
}

// giflib reads every well-formed file of real encoders the same way: the same images, where
// they lie, their tables and their control blocks.
TEST(GifBlockReader, ReadsTheConformanceFilesAsGiflibDoes)
{
    // Without the suite the test is skipped rather than failed.
    const std::vector<std::filesystem::path> files = testing_support::gif_suite_files();
    if (files.empty())
        GTEST_SKIP() << "GIF conformance data not found at " << testing_support::gif_suite_dir();
    int compared = 0;
    for (const std::filesystem::path& path : files) {
        int error = 0;
        // giflib is the reference: files it cannot open or fully read are passed over, so only
        // files it accepts are compared.
        GifFileType* gif = DGifOpenFileName(path.string().c_str(), &error);
        if (!gif)
            continue;
        if (DGifSlurp(gif) != GIF_OK) {
            DGifCloseFile(gif, &error); // not well formed: the loader tests hold what is shown
            continue;
        }
        SCOPED_TRACE(path.string());
        const std::string text = testing_support::read_file_bytes(path);
        const Bytes file(text.begin(), text.end());
        GifBlockReader reader(file, path.filename().string());
        // The global table's byte count is three per colour, or zero when giflib found no table.
        EXPECT_EQ(reader.read_screen(), (Size{gif->SWidth, gif->SHeight}));
        EXPECT_EQ(reader.read_global_table().size(),
                  gif->SColorMap ? 3 * std::size_t(gif->SColorMap->ColorCount) : 0);
        int index = 0;
        while (const std::optional<GifImageBlock> image = reader.next_image()) {
            ASSERT_LT(index, gif->ImageCount);
            const SavedImage& saved = gif->SavedImages[index];
            const GifImageDesc& desc = saved.ImageDesc;
            EXPECT_EQ((std::vector<int>{image->left, image->top, image->width, image->height}),
                      (std::vector<int>{desc.Left, desc.Top, desc.Width, desc.Height}));
            EXPECT_EQ(image->interlaced, desc.Interlace);
            EXPECT_EQ(image->local_table.size(),
                      desc.ColorMap ? 3 * std::size_t(desc.ColorMap->ColorCount) : 0);
            // Counts the graphic control extensions giflib kept with this image. With exactly one,
            // its values must match. With none, the reader must attach none. More than one is left
            // unchecked.
            int controls = 0;
            for (int e = 0; e < saved.ExtensionBlockCount; ++e)
                controls += saved.ExtensionBlocks[e].Function == GRAPHICS_EXT_FUNC_CODE;
            GraphicsControlBlock gcb{};
            if (controls == 1 && DGifSavedExtensionToGCB(gif, index, &gcb) == GIF_OK) {
                ASSERT_TRUE(image->control);
                EXPECT_EQ(image->control->delay_cs, gcb.DelayTime);
                EXPECT_EQ(image->control->disposal, gcb.DisposalMode);
                EXPECT_EQ(image->control->transparent, gcb.TransparentColor);
            } else if (controls == 0) {
                EXPECT_FALSE(image->control);
            }
            ++index;
        }
        // The reader must find as many images as giflib, not fewer.
        EXPECT_EQ(index, gif->ImageCount);
        DGifCloseFile(gif, &error);
        ++compared;
    }
    // At least one file must have been compared, so a suite of files giflib rejects fails the
    // test.
    EXPECT_GT(compared, 0);
}

} // namespace
} // namespace vantelle
