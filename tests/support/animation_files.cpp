/*
 * Builds animated WebP and APNG files in memory for tests, plus helpers that damage one byte or
 * find a PNG chunk. make_webp encodes each frame losslessly with libwebp and lets its mux place,
 * time and assemble the frames. make_apng writes each chunk by hand: IHDR, acTL, optional PLTE and
 * tRNS, then an fcTL per frame followed by IDAT for the first frame or fdAT for later ones, and
 * finally IEND. Pixel rows go into zlib streams of stored blocks, and append_chunk adds each
 * chunk's length and CRC.
 */
#include "support/animation_files.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

namespace vantelle::testing_support {
namespace {

// Lets unique_ptr free the mux on every way out of make_webp, each throw included.
struct MuxDeleter {
    void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

std::string encode_lossless(const Image& picture)
{
    std::uint8_t* output = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(picture.data(), picture.width(),
                                                    picture.height(), picture.width() * 4, &output);
    // A size of 0 means failure. Otherwise output is libwebp's buffer, copied here and then
    // released with WebPFree.
    if (size == 0)
        throw std::runtime_error("WebPEncodeLosslessRGBA failed");
    std::string bytes(reinterpret_cast<const char*>(output), size);
    WebPFree(output);
    return bytes;
}

// Big-endian, the byte order PNG uses for its integers.
void append_32(std::string& out, std::uint32_t value)
{
    for (const int shift : {24, 16, 8, 0})
        out.push_back(static_cast<char>(value >> shift));
}

void append_16(std::string& out, int value)
{
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

// The CRC-32 that PNG uses, computed bit by bit without a table.
std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= static_cast<std::uint8_t>(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

void append_chunk(std::string& png, const char* type, const std::string& data)
{
    // The length counts only the data, while the CRC covers both type and data. type must point to
    // four characters.
    append_32(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    append_32(png, crc32(typed));
}

// A zlib stream of stored (uncompressed) blocks: the PNG decoder reads it like any other.
std::string stored_zlib(const std::string& raw)
{
    std::string out = "\x78\x01";
    std::size_t at = 0;
    do {
        // Stored blocks hold at most 65535 bytes each, so 70000 raw bytes become one block of
        // 65535 and a final block of 4465. The do-while gives empty input one final, empty block.
        const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(length & 0xff));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(~length & 0xff));
        out.push_back(static_cast<char>((~length >> 8) & 0xff));
        out += raw.substr(at, length);
        at += length;
    } while (at < raw.size());
    // The stream ends with the Adler-32 of the raw bytes, written big-endian.
    std::uint32_t a = 1, b = 0;
    for (const char byte : raw) {
        a = (a + static_cast<std::uint8_t>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    append_32(out, (b << 16) | a);
    return out;
}

using Palette = std::map<std::array<std::uint8_t, 4>, int>;

// Every row behind a "no filter" byte, as RGBA or as palette indices.
std::string scanlines(const Image& picture, const Palette* palette)
{
    std::string raw;
    for (int y = 0; y < picture.height(); ++y) {
        raw.push_back(0);
        for (int x = 0; x < picture.width(); ++x) {
            const std::uint8_t* p = picture.row(y) + std::size_t(x) * 4;
            // at() throws for a colour missing from the palette. make_apng fills the palette from
            // every pixel of every frame first.
            if (palette)
                raw.push_back(static_cast<char>(palette->at({p[0], p[1], p[2], p[3]})));
            else
                raw.append(reinterpret_cast<const char*>(p), 4);
        }
    }
    return raw;
}

} // namespace

std::string make_webp(Size canvas, const std::vector<AnimationFrame>& frames, bool still)
{
    // A still image is only the first frame's lossless bitstream, with canvas and timing unused.
    // An empty frame list throws from at().
    if (still)
        return encode_lossless(frames.at(0).picture);
    std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxNew());
    std::vector<std::string> encoded;
    for (const AnimationFrame& frame : frames)
        encoded.push_back(encode_lossless(frame.picture));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        WebPMuxFrameInfo info{};
        info.bitstream = {reinterpret_cast<const std::uint8_t*>(encoded[i].data()),
                          encoded[i].size()};
        info.x_offset = frames[i].left;
        info.y_offset = frames[i].top;
        info.duration = frames[i].duration_ms;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method =
            frames[i].dispose_background ? WEBP_MUX_DISPOSE_BACKGROUND : WEBP_MUX_DISPOSE_NONE;
        info.blend_method = frames[i].blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
        if (WebPMuxPushFrame(mux.get(), &info, 1) != WEBP_MUX_OK)
            throw std::runtime_error("WebPMuxPushFrame failed");
    }
    WebPMuxAnimParams params{0x00000000u, 0}; // transparent background, endless loop
    if (WebPMuxSetAnimationParams(mux.get(), &params) != WEBP_MUX_OK ||
        WebPMuxSetCanvasSize(mux.get(), canvas.width, canvas.height) != WEBP_MUX_OK)
        throw std::runtime_error("WebPMux settings failed");
    WebPData assembled{};
    if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
        throw std::runtime_error("WebPMuxAssemble failed");
    std::string bytes(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
    WebPDataClear(&assembled);
    return bytes;
}

std::string make_apng(Size canvas, const std::vector<AnimationFrame>& frames, PngColours colours)
{
    Palette palette;
    // Indices follow first-seen order, and emplace keeps an existing colour's index. Red, blue,
    // red gives red 0 and blue 1.
    if (colours == PngColours::Palette)
        for (const AnimationFrame& frame : frames)
            for (int y = 0; y < frame.picture.height(); ++y)
                for (int x = 0; x < frame.picture.width(); ++x) {
                    const std::uint8_t* p = frame.picture.row(y) + std::size_t(x) * 4;
                    palette.emplace(std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]},
                                    static_cast<int>(palette.size()));
                }

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    append_32(header, static_cast<std::uint32_t>(canvas.width));
    append_32(header, static_cast<std::uint32_t>(canvas.height));
    // The braces make a five-byte list: bit depth 8, colour type 3 (palette) or 6 (RGBA), then
    // zero for the compression, filter and interlace methods.
    header += std::string{8, colours == PngColours::Palette ? '\3' : '\6', 0, 0, 0};
    append_chunk(png, "IHDR", header);
    std::string animation;
    append_32(animation, static_cast<std::uint32_t>(frames.size()));
    append_32(animation, 0);
    append_chunk(png, "acTL", animation);
    if (colours == PngColours::Palette) {
        std::string plte(palette.size() * 3, '\0'), trns(palette.size(), '\0');
        for (const auto& [rgba, index] : palette) {
            // The map iterates in colour order, so each entry is placed by its index rather than
            // appended.
            std::memcpy(&plte[std::size_t(index) * 3], rgba.data(), 3);
            trns[std::size_t(index)] = static_cast<char>(rgba[3]);
        }
        append_chunk(png, "PLTE", plte);
        append_chunk(png, "tRNS", trns);
    }
    // One counter numbers the fcTL and fdAT chunks together, and IDAT takes none. Two frames give
    // fcTL 0, IDAT, fcTL 1, fdAT 2.
    std::uint32_t sequence = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const AnimationFrame& frame = frames[i];
        std::string control;
        append_32(control, sequence++);
        append_32(control, static_cast<std::uint32_t>(frame.picture.width()));
        append_32(control, static_cast<std::uint32_t>(frame.picture.height()));
        append_32(control, static_cast<std::uint32_t>(frame.left));
        append_32(control, static_cast<std::uint32_t>(frame.top));
        append_16(control, frame.duration_ms);
        // A denominator of 1000 makes the delay duration_ms milliseconds.
        append_16(control, 1000);
        // dispose_previous wins over dispose_background. A blend value of 1 draws over the canvas,
        // and 0 replaces it.
        control.push_back(frame.dispose_previous ? 2 : frame.dispose_background ? 1 : 0);
        control.push_back(frame.blend ? 1 : 0);
        append_chunk(png, "fcTL", control);
        const std::string data = stored_zlib(
            scanlines(frame.picture, colours == PngColours::Palette ? &palette : nullptr));
        if (i == 0) {
            append_chunk(png, "IDAT", data);
        } else {
            std::string sequenced;
            append_32(sequenced, sequence++);
            append_chunk(png, "fdAT", sequenced + data);
        }
    }
    append_chunk(png, "IEND", "");
    return png;
}

std::string with_byte_flipped(std::string bytes, std::size_t at)
{
    bytes.at(at) = static_cast<char>(~bytes.at(at));
    return bytes;
}

std::size_t png_chunk_at(const std::string& png, const char* type, int nth)
{
    // Returns where the length field of the nth matching chunk starts, counting from 0, or npos if
    // there is none. nth drops only on a type match. Each step skips the data plus 12 bytes of
    // length, type and CRC.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = (std::uint32_t(std::uint8_t(png[at])) << 24) |
                                     (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
                                     (std::uint32_t(std::uint8_t(png[at + 2])) << 8) |
                                     std::uint8_t(png[at + 3]);
        if (png.compare(at + 4, 4, type) == 0 && nth-- == 0)
            return at;
        at += std::size_t(length) + 12;
    }
    return std::string::npos;
}

} // namespace vantelle::testing_support
