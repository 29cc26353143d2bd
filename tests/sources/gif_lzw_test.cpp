#include "sources/gif_loader.h"
#include "sources/gif_lzw.h"
#include "sources/gif_regular_lzw.h"
#include "support/frame_sinks.h"
#include "support/test_paths.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using Bytes = std::vector<std::uint8_t>;

int write_to_bytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// One image compressed by giflib's own encoder, which uses every kind of code a regular stream
// holds: strings of the table, the string being defined, clear codes when the table is full.
Bytes encode_with_giflib(int width, int height, int colour_bits, const Bytes& indices)
{
    Bytes file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, write_to_bytes, &error);
    EXPECT_NE(gif, nullptr);
    std::vector<GifColorType> colours(std::size_t(1) << colour_bits);
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {GifByteType(i), GifByteType(i * 3), GifByteType(i * 7)};
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    EGifPutScreenDesc(gif, width, height, colour_bits, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    for (int y = 0; y < height; ++y)
        EGifPutLine(gif, const_cast<GifPixelType*>(indices.data() + std::size_t(y) * width), width);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return file;
}

struct Reading {
    const Bytes* bytes;
    std::size_t at = 0;
};

int read_from_bytes(GifFileType* gif, GifByteType* data, int length)
{
    auto* reading = static_cast<Reading*>(gif->UserData);
    const std::size_t count = std::min(std::size_t(length), reading->bytes->size() - reading->at);
    std::memcpy(data, reading->bytes->data() + reading->at, count);
    reading->at += count;
    return int(count);
}

// The first image's indices as giflib decodes them, or nothing when giflib fails.
Bytes decode_with_giflib(const Bytes& file)
{
    Reading reading{&file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reading, read_from_bytes, &error);
    Bytes indices;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (gif && DGifGetRecordType(gif, &type) == GIF_OK && type == IMAGE_DESC_RECORD_TYPE &&
        DGifGetImageDesc(gif) == GIF_OK) {
        indices.resize(std::size_t(gif->Image.Width) * std::size_t(gif->Image.Height));
        if (DGifGetLine(gif, indices.data(), int(indices.size())) == GIF_ERROR)
            indices.clear();
    }
    DGifCloseFile(gif, &error);
    return indices;
}

// Where the code size byte of the first image of a GIF made here lies: after the header, the
// global colour table and the image descriptor.
std::size_t code_size_at(const Bytes& file)
{
    const std::size_t table = 3 * (std::size_t(2) << (file[10] & 7));
    return 13 + table + 10;
}

// Decodes the first image of `file` with the fast decoder; nothing when it declines.
Bytes decode_regular(const Bytes& file, std::size_t count)
{
    RegularLzwDecoder decoder;
    Bytes indices(count);
    const std::size_t at = code_size_at(file);
    if (!decoder.decode(file, at + 1, file[at], indices.data(), count))
        return {};
    return indices;
}

struct Lcg {
    std::uint32_t state;
    std::uint32_t below(std::uint32_t n)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
};

TEST(RegularLzwDecoder, DecodesWhatGiflibEncodesAsGiflibDecodesIt)
{
    struct Case {
        const char* name;
        int width, height, colour_bits;
        int (*pixel)(int x, int y, Lcg& rng);
    };
    const Case cases[] = {
        // Long runs: mostly codes naming the string being defined.
        {"one colour", 97, 61, 1, [](int, int, Lcg&) { return 1; }},
        {"two colours in stripes", 64, 40, 1, [](int x, int, Lcg&) { return (x / 5) % 2; }},
        {"16 colours of noise", 120, 90, 4, [](int, int, Lcg& r) { return int(r.below(16)); }},
        // The table fills many times over, so clear codes come mid-image.
        {"256 colours of noise", 300, 300, 8, [](int, int, Lcg& r) { return int(r.below(256)); }},
        {"256-colour gradient", 257, 129, 8, [](int x, int y, Lcg&) { return (x + y) % 256; }},
        {"one pixel", 1, 1, 2, [](int, int, Lcg&) { return 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lcg rng{7};
        Bytes pixels;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                pixels.push_back(std::uint8_t(c.pixel(x, y, rng)));
        const Bytes file = encode_with_giflib(c.width, c.height, c.colour_bits, pixels);
        ASSERT_EQ(decode_with_giflib(file), pixels);
        EXPECT_EQ(decode_regular(file, pixels.size()), pixels);
    }
}

// Writes codes of growing width the way a GIF encoder does, LSB first, in sub-blocks.
class CodeWriter {
public:
    explicit CodeWriter(int min_code_size) : min_(min_code_size) { reset(); }

    // Writes `code`, then follows the table's growth as giflib counts it.
    void put(int code)
    {
        bits_ |= std::uint64_t(code) << count_;
        count_ += width_;
        while (count_ >= 8) {
            data_.push_back(std::uint8_t(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
        if (running_ < 4097 && ++running_ > max_ && width_ < 12) {
            max_ <<= 1;
            ++width_;
        }
        if (code == (1 << min_))
            reset();
    }

    // The codes as an image's data: sub-blocks and their terminator.
    Bytes data() const
    {
        Bytes packed = data_;
        if (count_ > 0)
            packed.push_back(std::uint8_t(bits_));
        Bytes blocks;
        for (std::size_t at = 0; at < packed.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
            blocks.push_back(std::uint8_t(n));
            blocks.insert(blocks.end(), packed.begin() + std::ptrdiff_t(at),
                          packed.begin() + std::ptrdiff_t(at + n));
        }
        blocks.push_back(0);
        return blocks;
    }

    // A GIF of one width x height image with a black table of 2^min colours (256 at most)
    // holding these codes.
    Bytes file(int width, int height)
    {
        if (count_ > 0)
            data_.push_back(std::uint8_t(bits_));
        const int bits = std::min(min_, 8) - 1; // wider codes still index 256 colours at most
        const Bytes header = {'G',
                              'I',
                              'F',
                              '8',
                              '9',
                              'a',
                              std::uint8_t(width),
                              std::uint8_t(width >> 8),
                              std::uint8_t(height),
                              std::uint8_t(height >> 8),
                              std::uint8_t(0x80 | bits),
                              0,
                              0};
        // The header, then a black colour table.
        Bytes f(header.size() + 3 * (std::size_t(2) << bits), 0);
        std::copy(header.begin(), header.end(), f.begin());
        const Bytes descriptor = {0x2c,
                                  0,
                                  0,
                                  0,
                                  0,
                                  std::uint8_t(width),
                                  std::uint8_t(width >> 8),
                                  std::uint8_t(height),
                                  std::uint8_t(height >> 8),
                                  0,
                                  std::uint8_t(min_)};
        f.insert(f.end(), descriptor.begin(), descriptor.end());
        for (std::size_t at = 0; at < data_.size(); at += 255) {
            const std::size_t n = std::min<std::size_t>(255, data_.size() - at);
            f.push_back(std::uint8_t(n));
            f.insert(f.end(), data_.begin() + std::ptrdiff_t(at),
                     data_.begin() + std::ptrdiff_t(at + n));
        }
        f.push_back(0);
        f.push_back(0x3b);
        return f;
    }

private:
    void reset()
    {
        width_ = min_ + 1;
        max_ = 1 << width_;
        running_ = (1 << min_) + 2;
    }

    int min_;
    int width_ = 0, max_ = 0, running_ = 0;
    std::uint64_t bits_ = 0;
    int count_ = 0;
    Bytes data_;
};

TEST(RegularLzwDecoder, KeepsAFullTableWithoutAClearCodeAsGiflibDoes)
{
    // Literal codes only: each defines a table entry until all 4096 are taken, after which
    // codes stay 12 bits wide and the table stays as it is; then the first entry and the last,
    // two pixels each.
    const int width = 100, height = 60;
    CodeWriter codes(8);
    codes.put(256);
    for (int i = 0; i < width * height - 4; ++i)
        codes.put((i * 37) % 251);
    codes.put(258);
    codes.put(4095);
    codes.put(257);
    const Bytes file = codes.file(width, height);
    const Bytes expected = decode_with_giflib(file);
    ASSERT_EQ(expected.size(), std::size_t(width * height));
    EXPECT_EQ(decode_regular(file, expected.size()), expected);
}

TEST(RegularLzwDecoder, DeclinesIrregularData)
{
    const int width = 20, height = 10;
    struct Case {
        const char* name;
        std::vector<int> codes; // after a clear code; min code size 2 (clear 4, end 5)
    };
    std::vector<int> all(width * height, 1);
    const Case cases[] = {
        {"end code before the last pixel", {1, 2, 3, 5}},
        {"data that stops before the last pixel", {1, 2, 3}},
        {"a code the table does not hold yet", {1, 2, 9, 1}},
        {"a string code before any string", {6, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeWriter codes(2);
        codes.put(4);
        for (const int code : c.codes)
            codes.put(code);
        EXPECT_TRUE(decode_regular(codes.file(width, height), width * height).empty());
    }
}

struct LzwRead {
    Bytes pixels;
    LzwDecoder::Status status;
};

// Everything `codes` decode to, read a few pixels at a time as rows are, and why it stopped.
LzwRead read_all(int min_code_size, const std::vector<int>& codes)
{
    CodeWriter writer(min_code_size);
    for (const int code : codes)
        writer.put(code);
    const Bytes data = writer.data();
    LzwDecoder lzw(data, 0, min_code_size);
    LzwRead read{{}, LzwDecoder::Status::more};
    std::uint8_t row[3];
    while (read.status == LzwDecoder::Status::more && read.pixels.size() < 10000) {
        int filled = 0;
        read.status = lzw.read(row, 3, filled);
        read.pixels.insert(read.pixels.end(), row, row + filled);
    }
    return read;
}

TEST(LzwDecoder, ReadsEveryCodeSizeAndSaysWhyItStopped)
{
    using S = LzwDecoder::Status;
    struct Row {
        const char* name;
        int min_code_size;
        std::vector<int> codes;
        Bytes pixels;
        S status;
    };
    std::vector<int> ones_2(1, 4);
    ones_2.insert(ones_2.end(), 40, 1); // the codes grow from 3 bits to 6 on the way
    ones_2.push_back(5);
    std::vector<int> count_9(1, 512);
    for (int i = 0; i < 600; ++i) // past 1024 entries: the codes grow to 11 bits
        count_9.push_back(i % 256);
    count_9.push_back(513);
    Bytes counted_9;
    for (int i = 0; i < 600; ++i)
        counted_9.push_back(std::uint8_t(i % 256));
    const Row rows[] = {
        // 2 bits: clear 4, end 5, first string 6.
        {"strings", 2, {4, 1, 2, 6, 5}, {1, 2, 1, 2}, S::ended},
        {"the string being defined", 2, {4, 1, 6, 5}, {1, 1, 1}, S::ended},
        {"a clear code midway", 2, {4, 1, 2, 4, 3, 6, 5}, {1, 2, 3, 3, 3}, S::ended},
        {"codes growing wider", 2, ones_2, Bytes(40, 1), S::ended},
        {"a code past the table", 2, {4, 1, 2, 1, 12, 1, 5}, {1, 2, 1}, S::bad_code},
        {"a string before any string", 2, {4, 6, 1, 5}, {}, S::bad_code},
        // 8 bits: clear 256, end 257.
        {"strings at 8 bits", 8, {256, 65, 66, 258, 257}, {65, 66, 65, 66}, S::ended},
        {"a code past the table at 8 bits", 8, {256, 65, 66, 300, 65, 257}, {65, 66}, S::bad_code},
        // 9 to 11 bits: clear 512, 1024, 2048.
        {"strings at 9 bits", 9, {512, 200, 255, 514, 513}, {200, 255, 200, 255}, S::ended},
        {"codes growing to 11 bits", 9, count_9, counted_9, S::ended},
        {"a literal no pixel can hold", 9, {512, 7, 300, 513}, {7}, S::bad_colour},
        {"a code past the table at 9 bits", 9, {512, 7, 8, 600, 513}, {7, 8}, S::bad_code},
        {"strings at 10 bits", 10, {1024, 9, 1026, 1025}, {9, 9, 9}, S::ended},
        {"strings at 11 bits", 11, {2048, 1, 2, 2050, 2049}, {1, 2, 1, 2}, S::ended},
        {"a code past the table at 11 bits", 11, {2048, 1, 2100, 2049}, {1}, S::bad_code},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LzwRead read = read_all(row.min_code_size, row.codes);
        EXPECT_EQ(read.pixels, row.pixels);
        EXPECT_EQ(read.status, row.status);
    }
}

// A code past the table ends the image where it stands, at every code size: what came before it
// is drawn, the rest stays clear, and the load goes on.
TEST(GifLoader, ACodePastTheTableEndsTheImageAtEveryCodeSize)
{
    testing_support::TempFolder temp;
    for (const int min_code_size : {2, 8, 9, 11}) {
        SCOPED_TRACE(testing::Message() << min_code_size << "-bit codes");
        const int clear = 1 << min_code_size;
        CodeWriter codes(min_code_size);
        // Two strings are defined, so the table ends at clear + 4.
        for (const int code : {clear, 1, 0, 1, clear + 8, 1, clear + 1})
            codes.put(code);
        const auto path = temp.path() / ("past_table_" + std::to_string(min_code_size) + ".gif");
        const Bytes file = codes.file(6, 1);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        FrameList frames;
        testing_support::keep_gif(path, frames);
        ASSERT_EQ(frames.size(), 1u);
        const RgbaPixels image = frames[0]->image.pixels();
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image->pixel(x, 0).a, x < 3 ? 255 : 0) << "pixel " << x;
    }
}

} // namespace
} // namespace vantelle
