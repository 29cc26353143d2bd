#include "sources/gif_regular_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

    // A GIF of one width x height image with a 2^min-colour table holding these codes.
    Bytes file(int width, int height)
    {
        if (count_ > 0)
            data_.push_back(std::uint8_t(bits_));
        const int bits = min_ - 1;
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

} // namespace
} // namespace vantelle
