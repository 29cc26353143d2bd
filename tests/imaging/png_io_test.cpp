/*
 * Tests PNG reading and writing through temporary folders that each test creates. Round trips must
 * keep straight RGBA exactly, colour under zero alpha included, for plain and non-ASCII file
 * names. The incremental PngRowEncoder must produce the same bytes as write_png when rows arrive
 * in uneven batches, and must refuse rows out of order or finishing too early. Failures name the
 * file and give a reason, truncated or foreign files throw, palette files with transparency decode
 * to RGBA, and a disk that fills mid-write leaves the previous file intact with no extra files.
 */
#include "imaging/png_io.h"

#include "base/error.h"
#include "support/full_disk.h"
#include "support/image_art.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vantelle {
namespace {

using testing_support::describe_difference;
using testing_support::FullDiskAfter;
using testing_support::gif_suite_dir;
using testing_support::image_from_art;
using testing_support::TempFolder;

// Straight alpha has to survive as stored: a transparent pixel keeps its colour and a half
// transparent one is not premultiplied.
Image varied_picture()
{
    // The art gives a few colours, then two pixels are changed to a coloured fully transparent one
    // and a half-transparent one.
    Image image = image_from_art({
        "..#rgb",
        "hk#..h",
        "rrggbb",
    });
    image.set_pixel(0, 0, {10, 20, 30, 0});
    image.set_pixel(1, 1, {200, 100, 50, 77});
    return image;
}

TEST(PngIo, RoundTripKeepsEveryChannel)
{
    TempFolder folder;
    const Image image = varied_picture();
    const struct {
        const char* name;
        std::u8string file;
    } rows[] = {{"plain name", u8"atlas.png"}, {"Unicode name", u8"ĉapelo ✓.png"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The path is built from a UTF-8 string, so the Unicode row checks that non-ASCII names
        // reach the file system.
        const auto path = folder.path() / std::filesystem::path(row.file);
        write_png(image, path);
        ASSERT_TRUE(std::filesystem::exists(path));
        const Image back = read_png(path);
        // describe_difference returns an empty string for equal pictures and otherwise says where
        // they differ.
        EXPECT_EQ(describe_difference(image, back), "");
    }
}

TEST(PngIo, WritingReplacesAnExistingFile)
{
    TempFolder folder;
    const auto path = folder.path() / "same.png";
    write_png(image_from_art({"rrrr", "rrrr"}), path);
    const Image second = image_from_art({"b."});
    // The second, smaller picture replaces the first, and reading back must give only the new
    // picture.
    write_png(second, path);
    EXPECT_EQ(describe_difference(second, read_png(path)), "");
}

TEST(PngIo, LargeAtlasRoundTrips)
{
    TempFolder folder;
    Image image(2048, 2048);
    // A sparse pattern with channels cut to 8 bits; it checks a large size without making every
    // pixel distinct.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = (y * 7) % 5; x < image.width(); x += 5)
            image.set_pixel(x, y, {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 255});
    const auto path = folder.path() / "big.png";
    write_png(image, path);
    EXPECT_TRUE(read_png(path) == image);
}

// An atlas encoded row by row, as its rows become final, must be the very file write_png writes:
// the same filters and compressed stream, byte for byte.
TEST(PngIo, RowEncoderMakesWritePngsBytes)
{
    TempFolder folder;
    // Alpha varies by row: odd rows are opaque and even rows take alpha from x cut to 8 bits.
    Image atlas(300, 211);
    for (int y = 0; y < atlas.height(); ++y)
        for (int x = (y * 7) % 5; x < atlas.width(); x += 3)
            atlas.set_pixel(x, y,
                            {std::uint8_t(x), std::uint8_t(y * 3), std::uint8_t(x ^ y),
                             std::uint8_t(y % 2 ? 255 : x)});
    for (const Image& picture : {atlas, varied_picture()}) {
        write_png(picture, folder.path() / "whole.png");
        // The encoder is given the final size up front and must then receive each row once, in
        // order.
        PngRowEncoder encoder(picture.size());
        // Uneven batches, one of them empty, as rows of cells complete.
        for (int first = 0, batch = 0; first < picture.height(); ++batch) {
            // Batch sizes follow batch*17 % 40: 0 (the empty batch), 17, 34, 11, 28 and so on,
            // clamped to the height.
            const int end = std::min(picture.height(), first + batch * 17 % 40);
            encoder.add_rows(picture, first, end);
            first = end;
        }
        // finish returns the whole encoded file, which must equal write_png's file byte for byte.
        EXPECT_TRUE(encoder.finish() ==
                    testing_support::read_file_bytes(folder.path() / "whole.png"));
    }
    PngRowEncoder unfinished(atlas.size());
    unfinished.add_rows(atlas, 0, 10);
    // After rows 0 to 9, starting at 11 skips row 10, so it throws.
    EXPECT_THROW(unfinished.add_rows(atlas, 11, 20), Error);
    // Finishing before every row has arrived also throws.
    EXPECT_THROW(unfinished.finish(), Error);
}

TEST(PngIo, FailuresNameTheFile)
{
    TempFolder folder;
    // Each failure to write says what is in the way.
    std::filesystem::create_directory(folder.path() / "taken.png");
    // A plain file named "file", so a path that goes through it as if it were a folder fails.
    std::ofstream(folder.path() / "file") << "a file";
    const struct {
        std::filesystem::path path;
        const char* reason;
    } writes[] = {{folder.path() / "no such folder" / "out.png", "the folder does not exist"},
                  {folder.path() / "taken.png", "a folder of that name is in the way"},
                  {folder.path() / "file" / "out.png", "file is a file, not a folder"},
                  {folder.path() / (std::string(260, 'n') + ".png"),
                   "the name is too long for the file system"}};
    for (const auto& w : writes) {
        try {
            write_png(varied_picture(), w.path);
            ADD_FAILURE() << "writing " << w.path << " succeeded";
        } catch (const Error& e) {
            const std::string text = e.what();
            // rfind from position 0 tests the prefix, so the message must start with "Could not
            // write", the path and a colon.
            EXPECT_EQ(text.rfind("Could not write " + w.path.string() + ": ", 0), 0u) << text;
            // The reason phrase must appear somewhere after that prefix.
            EXPECT_NE(text.find(w.reason), std::string::npos) << text;
        }
    }

    const auto not_png = folder.path() / "notes.png";
    std::ofstream(not_png, std::ios::binary) << "just some text, not a picture";
    const auto empty = folder.path() / "empty.png";
    // A zero-byte file.
    std::ofstream(empty, std::ios::binary).flush();
    // Text, an empty file and a missing file must each throw with the file's name in the message.
    for (const auto& path : {not_png, empty, folder.path() / "absent.png"}) {
        SCOPED_TRACE(path.filename().string());
        try {
            read_png(path);
            ADD_FAILURE() << "reading succeeded";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(path.filename().string()), std::string::npos)
                << e.what();
        }
    }
}

TEST(PngIo, TruncatedFileIsAnError)
{
    TempFolder folder;
    const auto path = folder.path() / "cut.png";
    Image image(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.set_pixel(x, y, {std::uint8_t(x * 4), std::uint8_t(y * 4), 9, 255});
    write_png(image, path);
    const std::string bytes = testing_support::read_file_bytes(path);
    // Rewrites the file with only its first half.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    EXPECT_THROW(read_png(path), Error);
}

// Palette pictures with a transparency chunk must come out as RGBA with alpha 0 where the chunk
// says so; the conformance frames are such pictures.
TEST(PngIo, ReadsPalettePicturesWithTransparency)
{
    const auto path = gif_suite_dir() / "peterdn" / "frames" / "static_transparent.png";
    // The test is skipped, not failed, when the conformance data is absent.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "GIF conformance data not found at " << gif_suite_dir();
    const Image image = read_png(path);
    ASSERT_EQ(image.size(), (Size{100, 100}));
    int transparent = 0, opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const std::uint8_t a = image.pixel(x, y).a;
            transparent += a == 0;
            opaque += a == 255;
        }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);
    // Every pixel must be fully transparent or fully opaque, with both kinds present.
    EXPECT_EQ(transparent + opaque, 100 * 100);
}

TEST(PngIo, ADiskThatFillsMidPictureKeepsTheOldAtlas)
{
    TempFolder folder;
    const auto path = folder.path() / "atlas.png";
    const Image old = varied_picture();
    write_png(old, path);
    // Pseudo-random red and green compress poorly, so the encoded file is large enough to run into
    // the writer's limit.
    Image noisy(512, 512);
    std::uint32_t state = 1;
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noisy.set_pixel(x, y, {std::uint8_t(state >> 24), std::uint8_t(state >> 16), 0, 255});
        }
    {
        // The writer from this object reports a full disk once 100000 bytes have gone through; the
        // error text must match exactly.
        FullDiskAfter full(100000);
        try {
            write_png(noisy, path, full.writer());
            ADD_FAILURE() << "writing succeeded";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Could not write " + path.string() + ": the disk is full.");
        }
    }
    // The earlier atlas must still be readable and unchanged after the failed write.
    EXPECT_EQ(describe_difference(old, read_png(path)), "");
    // Only atlas.png may remain in the folder, so nothing the failed write created is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace vantelle
