// Guards the pixels of whole exports, from a source file on disk to the atlases written, for
// each kind of source. The expected fingerprints were taken from a build that decoded every
// frame straight to RGBA; however frames are held in between, the atlases must not change.

#include "export/export.h"

#include "imaging/png_io.h"
#include "sources/video_loader.h"
#include "studio/load_source.h"
#include "support/test_paths.h"

#include "../sources/gif_test_helpers.h"
#include "../sources/video_clip_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::DisplayTransform;
using testing_support::GifColour;
using testing_support::GifImageSpec;
using testing_support::GifRecipe;
using testing_support::TempFolder;

std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t count, std::uint64_t hash)
{
    for (std::size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    return hash;
}

constexpr std::uint64_t FNV_START = 0xcbf29ce484222325ULL;

std::string hex(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Every written atlas as "name hash-of-its-pixels", and every decoded frame's pixels in one hash,
// so a change anywhere shows. Each atlas file must also be exactly the RGBA PNG that its pixels
// encode to, so that with its pixels its bytes stay the same, whatever the export settings
// offer beside the defaults.
std::vector<std::string> export_fingerprint(const std::filesystem::path& source,
                                            const std::optional<CropBox>& crop_box)
{
    Studio studio;
    load_any_source(studio, source);
    if (crop_box)
        studio.crop_box = crop_box;
    std::uint64_t frames_hash = FNV_START;
    for (const FramePtr& frame : studio.frames) {
        const RgbaPixels image_pixels = frame->image.pixels();
        const Image& image = *image_pixels;
        frames_hash = fnv1a(image.data(), image.byte_size(), frames_hash);
    }
    std::vector<std::string> fingerprint{"frames " + std::to_string(studio.frames.size()) + " " +
                                         hex(frames_hash)};
    TempFolder out("vantelle-atlas-bytes");
    for (const std::string& name : export_to(studio, out.path(), "clip")) {
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
            continue;
        const Image atlas = read_png(out.path() / name);
        fingerprint.push_back(name + " " + hex(fnv1a(atlas.data(), atlas.byte_size(), FNV_START)));
        const std::filesystem::path again = out.path() / "again.png";
        write_png(atlas, again);
        EXPECT_TRUE(testing_support::read_file_bytes(out.path() / name) ==
                    testing_support::read_file_bytes(again))
            << name << " is not the plain RGBA encoding of its pixels";
        std::filesystem::remove(again);
    }
    return fingerprint;
}

// A 30 x 22 animation of a sprite walking over a backdrop with holes: transparency, every
// disposal method, a local palette and sub-rectangles all take part.
std::string sprite_gif()
{
    GifRecipe recipe;
    recipe.width = 30;
    recipe.height = 22;
    for (int i = 0; i < 16; ++i)
        recipe.global_colours.push_back(GifColour{static_cast<std::uint8_t>(i * 16),
                                                  static_cast<std::uint8_t>(255 - i * 13),
                                                  static_cast<std::uint8_t>((i * 71) % 256)});
    GifImageSpec backdrop;
    backdrop.width = 30;
    backdrop.height = 22;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 30; ++x)
            backdrop.indices.push_back(static_cast<std::uint8_t>((x / 3 + y / 4) % 16));
    for (int y = 8; y < 14; ++y)
        for (int x = 0; x < 30; ++x)
            backdrop.indices[static_cast<std::size_t>(y * 30 + x)] = 15; // see-through band
    backdrop.has_control = true;
    backdrop.transparent = 15;
    backdrop.delay_cs = 8;
    backdrop.disposal = 1;
    recipe.images.push_back(backdrop);
    const int disposals[] = {1, 2, 3, 2, 1, 3};
    for (int i = 0; i < 6; ++i) {
        GifImageSpec sprite;
        sprite.left = 2 + i * 4;
        sprite.top = 3 + i % 3 * 4;
        sprite.width = 7;
        sprite.height = 9;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 7; ++x)
                sprite.indices.push_back(
                    static_cast<std::uint8_t>((x + y) % 4 == 0 ? 0 : (x * y + i) % 6 + 1));
        if (i == 3)
            for (int c = 0; c < 8; ++c)
                sprite.local_colours.push_back(GifColour{static_cast<std::uint8_t>(200 - c * 20),
                                                         static_cast<std::uint8_t>(c * 30), 90});
        sprite.has_control = true;
        sprite.transparent = 0;
        sprite.delay_cs = 6 + i;
        sprite.disposal = disposals[i];
        recipe.images.push_back(sprite);
    }
    return make_gif(recipe);
}

// A picture whose every pixel differs from its neighbours, so any shift, turn or colour change
// shows.
Image test_card(int width, int height, int phase)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set_pixel(x, y,
                            Rgba{static_cast<std::uint8_t>((x * 37 + phase * 11) % 256),
                                 static_cast<std::uint8_t>((y * 53 + x * 7) % 256),
                                 static_cast<std::uint8_t>((x * y + phase * 40) % 256), 255});
    return image;
}

struct Case {
    const char* name;
    std::filesystem::path source;
    std::optional<CropBox> crop_box;
    std::vector<std::string> expected;
};

void expect_fingerprints(const std::vector<Case>& cases)
{
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> actual = export_fingerprint(row.source, row.crop_box);
        EXPECT_EQ(actual, row.expected) << [&] {
            std::string text = "actual:";
            for (const std::string& line : actual)
                text += "\n  \"" + line + "\",";
            return text;
        }();
    }
}

TEST(SourceAtlasBytes, GifExportsStayTheSame)
{
    TempFolder temp;
    const std::filesystem::path gif = temp.path() / "sprite.gif";
    testing_support::write_bytes(gif, sprite_gif());
    expect_fingerprints({
        {"default settings",
         gif,
         std::nullopt,
         {"frames 7 e0e952a54999b04a", "clip_sl_atlas_1024x107.png 23f117bdb02224f9"}},
        {"cropped",
         gif,
         CropBox{3, 2, 25, 19},
         {"frames 7 e0e952a54999b04a", "clip_sl_atlas_1024x113.png ed295c8f2be1a247"}},
    });
}

TEST(SourceAtlasBytes, VideoExportsStayTheSame)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    const std::filesystem::path colours =
        testing_support::test_data_dir() / "video" / "colours_25fps.mp4";
    expect_fingerprints({
        {"default settings",
         colours,
         std::nullopt,
         {"frames 20 eb4ba32c58584965", "clip_sl_atlas_1024x612.png 35cefe036938652e"}},
        {"cropped",
         colours,
         CropBox{5, 3, 29, 20},
         {"frames 20 eb4ba32c58584965", "clip_sl_atlas_1024x576.png 86fd77d5694f5127"}},
    });
}

TEST(SourceAtlasBytes, ExportsOfOddAndTurnedVideosStayTheSame)
{
    if (!video_decoding_available())
        GTEST_SKIP() << "built without video decoding";
    if (const auto why = testing_support::clip_writing_unavailable())
        GTEST_SKIP() << *why;
    TempFolder temp;
    // Odd sizes leave half chroma samples at the edges; the display matrix turns and mirrors.
    std::vector<Image> cards;
    for (int i = 0; i < 4; ++i)
        cards.push_back(test_card(23, 17, i));
    const std::filesystem::path turned = temp.path() / "turned.mov";
    testing_support::write_yuv420_clip(turned, cards, DisplayTransform{90.0, true, false});
    const std::filesystem::path odd = temp.path() / "odd.mov";
    testing_support::write_yuv420_clip(odd, {test_card(31, 9, 0), test_card(31, 9, 1)},
                                       std::nullopt);
    expect_fingerprints({
        {"odd size, turned and mirrored",
         turned,
         std::nullopt,
         {"frames 8 a630ba1c90c20305", "clip_sl_atlas_1024x692.png 6685fe833d3dd525"}},
        {"odd size, turned and mirrored, cropped",
         turned,
         CropBox{1, 2, 14, 20},
         {"frames 8 a630ba1c90c20305", "clip_sl_atlas_1024x708.png c899b449086fc531"}},
        {"odd size",
         odd,
         std::nullopt,
         {"frames 4 77549ace44f8106d", "clip_sl_atlas_1024x298.png 3e69983f756b89b1"}},
    });
}

} // namespace
} // namespace vantelle
