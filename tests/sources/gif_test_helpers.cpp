/*
 * Builds GIF89a files byte by byte from a GifRecipe for tests. It writes a logical screen
 * descriptor with an optional global colour table. Each image then gets an optional Graphic
 * Control Extension, an image descriptor with an optional local table, and LZW data made only of
 * literal codes. Interlaced images are reordered into pass order before encoding, and
 * missing_pixels trims that order so the end code comes early. write_bytes stores the result on
 * disk.
 */
#include "gif_test_helpers.h"

#include <fstream>
#include <stdexcept>

namespace vantelle::testing_support {
namespace {

// Writes the low 16 bits little-endian, as GIF requires; e.g. 300 gives 0x2c then 0x01.
void put_word(std::string& out, int value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

// Writes the table padded to a power of two and returns the size field for the packed byte.
int put_colour_table(std::string& out, const std::vector<GifColour>& colours)
{
    // Starting at 1 bit makes the smallest table two entries; e.g. 3 colours gives bits 2, four
    // entries with the fourth black, and a returned size field of 1.
    int bits = 1;
    while ((1u << bits) < colours.size())
        ++bits;
    // More than 256 colours would need a size field above 7, which the three low bits of the
    // packed byte cannot hold.
    if (bits > 8)
        throw std::invalid_argument("a GIF colour table holds at most 256 colours");
    for (std::size_t i = 0; i < (1u << bits); ++i) {
        const GifColour c = i < colours.size() ? colours[i] : GifColour{};
        out += static_cast<char>(c.r);
        out += static_cast<char>(c.g);
        out += static_cast<char>(c.b);
    }
    return bits - 1;
}

// Code size 8 with a clear code every 200 literals keeps every code 9 bits wide.
std::string lzw_literal_stream(const std::vector<std::uint8_t>& pixels)
{
    // After a clear the decoder's next free code is 258; 200 literals add 199 entries, reaching
    // 457, below 512, so the code width never grows to 10 bits.
    constexpr int CLEAR = 256, END = 257, WIDTH = 9;
    std::string packed;
    std::uint32_t buffer = 0;
    int bits = 0;
    const auto put = [&](int code) {
        // Codes are packed least significant bit first, and whole bytes are flushed as soon as
        // they fill.
        buffer |= static_cast<std::uint32_t>(code) << bits;
        bits += WIDTH;
        while (bits >= 8) {
            packed += static_cast<char>(buffer & 0xff);
            buffer >>= 8;
            bits -= 8;
        }
    };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (i % 200 == 0)
            put(CLEAR);
        put(pixels[i]);
    }
    put(END);
    // Leftover bits of the end code go out in a final partial byte.
    if (bits > 0)
        packed += static_cast<char>(buffer & 0xff);

    // The data starts with the minimum code size 8, then sub-blocks of at most 255 bytes, each
    // prefixed by its length, and a zero-length block ends it.
    std::string out(1, static_cast<char>(8));
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::string block = packed.substr(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    out += '\0';
    return out;
}

std::vector<std::uint8_t> in_storage_order(const GifImageSpec& image)
{
    if (!image.interlaced)
        return image.indices;
    std::vector<std::uint8_t> stored;
    // The four GIF interlace passes as start row and step; e.g. height 5 stores rows 0, 4, 2, 1,
    // 3.
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : passes)
        for (int y = pass[0]; y < image.height; y += pass[1])
            stored.insert(stored.end(), image.indices.begin() + y * image.width,
                          image.indices.begin() + (y + 1) * image.width);
    return stored;
}

} // namespace

std::string make_gif(const GifRecipe& recipe)
{
    std::string out = "GIF89a";
    put_word(out, recipe.width);
    put_word(out, recipe.height);
    std::string table;
    const int global_bits =
        recipe.global_colours.empty() ? 0 : put_colour_table(table, recipe.global_colours);
    // 0x80 sets the global table flag, 0x70 the colour resolution bits, and the low three bits the
    // table size; with no global table the byte is zero.
    out += static_cast<char>(recipe.global_colours.empty() ? 0 : 0x80 | 0x70 | global_bits);
    out += '\0'; // background index
    out += '\0'; // aspect ratio
    out += table;

    for (const GifImageSpec& image : recipe.images) {
        // Checked before any byte of this image is written.
        if (image.indices.size() != static_cast<std::size_t>(image.width * image.height))
            throw std::invalid_argument("image indices do not match its size");
        if (image.has_control) {
            // Extension introducer, graphic control label and block size 4.
            out += "\x21\xf9\x04";
            // Disposal sits in bits 2 to 4 and bit 0 flags transparency; the transparent index
            // byte is written as 0 when the flag is clear.
            out += static_cast<char>((image.disposal << 2) | (image.transparent >= 0 ? 1 : 0));
            put_word(out, image.delay_cs);
            out += static_cast<char>(image.transparent >= 0 ? image.transparent : 0);
            out += '\0';
        }
        out += '\x2c';
        put_word(out, image.left);
        put_word(out, image.top);
        put_word(out, image.width);
        put_word(out, image.height);
        std::string local;
        // 0x40 is the interlace flag; 0x80 below marks a local table, whose size goes in the low
        // bits.
        int packed = image.interlaced ? 0x40 : 0;
        if (!image.local_colours.empty())
            packed |= 0x80 | put_colour_table(local, image.local_colours);
        out += static_cast<char>(packed);
        out += local;
        std::vector<std::uint8_t> stored = in_storage_order(image);
        stored.resize(stored.size() - static_cast<std::size_t>(image.missing_pixels));
        out += lzw_literal_stream(stored);
    }
    // Leaving the trailer off lets tests feed files that end without the 0x3b byte.
    if (recipe.trailer)
        out += '\x3b';
    return out;
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes)
{
    // Truncating means a shorter file written over a longer one loses its old tail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("could not write test file");
}

} // namespace vantelle::testing_support
