#include "imaging/png_io.h"

#include "base/atomic_write.h"
#include "base/error.h"
#include "base/path_text.h"

#include <spng.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace vantelle {
namespace {

struct SpngFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngHandle = std::unique_ptr<spng_ctx, SpngFree>;

std::string describe(const std::filesystem::path& path) { return path_to_utf8(path); }

int write_to_stream(spng_ctx*, void* user, void* data, std::size_t length)
{
    auto* out = static_cast<std::ostream*>(user);
    out->write(static_cast<const char*>(data), static_cast<std::streamsize>(length));
    return out->good() ? 0 : SPNG_IO_ERROR;
}

} // namespace

namespace {

// Sets `ctx` up to encode an 8-bit picture of `size` into `write`'s stream, RGBA unless
// `colour_type` says RGB.
int start_encoding(spng_ctx* ctx, Size size, spng_rw_fn* write, void* stream,
                   std::uint8_t colour_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)
{
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(size.width);
    ihdr.height = static_cast<std::uint32_t>(size.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = colour_type;
    // libspng's default zlib level stays: faster levels cost about half again the file size
    // for a third less time on a 2048 x 2048 atlas, and file size is what uploads pay for.
    int status = spng_set_png_stream(ctx, write, stream);
    if (status == 0)
        status = spng_set_ihdr(ctx, &ihdr);
    return status;
}

int append_to_string(spng_ctx*, void* user, void* data, std::size_t length)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), length);
    return 0;
}

} // namespace

namespace {

// Writes `pixels` (8-bit samples of `colour_type`, rows packed) as a PNG picture of `size` to
// `path`, whole or not at all.
void write_encoded(const std::filesystem::path& path, Size size, std::uint8_t colour_type,
                   const std::uint8_t* pixels, std::size_t bytes, const FileByteWriter& writer)
{
    write_file_atomically(
        path,
        [&](std::ostream& out) {
            SpngHandle ctx(spng_ctx_new(SPNG_CTX_ENCODER));
            if (!ctx)
                throw Error("not enough memory");
            int status = start_encoding(ctx.get(), size, write_to_stream, &out, colour_type);
            if (status == 0)
                status =
                    spng_encode_image(ctx.get(), pixels, bytes, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
            // A refusal of the disk reaches the user through write_file_atomically, with its cause.
            if (status != 0)
                throw Error(spng_strerror(status));
        },
        writer);
}

} // namespace

void write_png(const Image& image, const std::filesystem::path& path, const FileByteWriter& writer)
{
    if (image.empty())
        throw Error("Cannot write an empty picture to " + describe(path) + ".");
    write_encoded(path, image.size(), SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, image.data(),
                  image.byte_size(), writer);
}

void write_opaque_png(const Image& image, const std::filesystem::path& path,
                      const FileByteWriter& writer)
{
    if (image.empty())
        throw Error("Cannot write an empty picture to " + describe(path) + ".");
    std::vector<std::uint8_t> rgb(image.byte_size() / 4 * 3);
    for (std::size_t i = 0, o = 0; i < image.byte_size(); i += 4, o += 3)
        std::memcpy(rgb.data() + o, image.data() + i, 3);
    write_encoded(path, image.size(), SPNG_COLOR_TYPE_TRUECOLOR, rgb.data(), rgb.size(), writer);
}

struct PngRowEncoder::State {
    SpngHandle ctx;
    std::string bytes;
    Size size;
    int rows_done = 0;
};

PngRowEncoder::PngRowEncoder(Size size) : state_(std::make_unique<State>())
{
    if (size.width <= 0 || size.height <= 0)
        throw Error("Cannot encode an empty picture.");
    state_->size = size;
    state_->ctx.reset(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!state_->ctx)
        throw Error("Not enough memory to encode a picture.");
    int status = start_encoding(state_->ctx.get(), size, append_to_string, &state_->bytes);
    if (status == 0)
        status = spng_encode_image(state_->ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                                   SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    if (status != 0)
        throw Error(std::string("Could not encode a picture: ") + spng_strerror(status));
}

PngRowEncoder::~PngRowEncoder() = default;

void PngRowEncoder::add_rows(const Image& image, int first, int end)
{
    if (image.size() != state_->size || first != state_->rows_done || end > image.height())
        throw Error("Rows of a picture were handed to its encoder out of order.");
    const std::size_t row_bytes = std::size_t(image.width()) * 4;
    for (int y = first; y < end; ++y) {
        const int status = spng_encode_row(state_->ctx.get(), image.row(y), row_bytes);
        // The last row ends the picture.
        if (status != 0 && !(status == SPNG_EOI && y + 1 == image.height()))
            throw Error(std::string("Could not encode a picture: ") + spng_strerror(status));
        state_->rows_done = y + 1;
    }
}

std::string PngRowEncoder::finish()
{
    if (state_->rows_done != state_->size.height)
        throw Error("A picture's encoding ended before its last row.");
    return std::move(state_->bytes);
}

namespace {

// Decodes a whole PNG held in memory as 8-bit RGBA; `fail` throws with the reason it is given.
template <typename Fail> Image decode_rgba(const void* bytes, std::size_t length, Fail&& fail)
{
    SpngHandle ctx(spng_ctx_new(0));
    if (!ctx)
        throw std::bad_alloc();
    // Our Image holds its sides as int; the limit also stops a forged header from asking for
    // gigabytes before a single row is read.
    const auto side_limit = static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4);
    int status = spng_set_image_limits(ctx.get(), side_limit, side_limit);
    if (status == 0)
        status = spng_set_png_buffer(ctx.get(), bytes, length);
    spng_ihdr ihdr{};
    if (status == 0)
        status = spng_get_ihdr(ctx.get(), &ihdr);
    std::size_t size = 0;
    if (status == 0)
        status = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    if (status != 0)
        fail(spng_strerror(status));

    const int width = static_cast<int>(ihdr.width);
    const int height = static_cast<int>(ihdr.height);
    if (size != rgba_byte_count(width, height))
        fail("unexpected picture size");
    Image image(width, height);
    status = spng_decode_image(ctx.get(), image.data(), image.byte_size(), SPNG_FMT_RGBA8,
                               SPNG_DECODE_TRNS);
    if (status != 0)
        fail(spng_strerror(status));
    return image;
}

} // namespace

Image read_png(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("Could not open " + describe(path) + ".");
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (in.bad())
        throw Error("Could not read " + describe(path) + ".");
    try {
        return decode_rgba(bytes.data(), bytes.size(), [&](const std::string& reason) {
            throw Error("Could not read the PNG " + describe(path) + ": " + reason + ".");
        });
    } catch (const std::bad_alloc&) {
        throw Error("Not enough memory to read " + describe(path) + ".");
    }
}

Image decode_png(std::span<const std::uint8_t> bytes)
{
    return decode_rgba(bytes.data(), bytes.size(),
                       [](const std::string& reason) { throw Error(reason); });
}

Size read_png_size(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("Could not open " + describe(path) + ".");
    // The signature (8 bytes) and the header chunk (25 bytes) open every PNG.
    std::vector<char> bytes(33);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        throw Error("Could not read " + describe(path) + ".");
    SpngHandle ctx(spng_ctx_new(0));
    if (!ctx)
        throw Error("Not enough memory to read " + describe(path) + ".");
    spng_ihdr ihdr{};
    int status = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    if (status == 0)
        status = spng_get_ihdr(ctx.get(), &ihdr);
    if (status != 0)
        throw Error("Could not read the PNG " + describe(path) + ": " + spng_strerror(status) +
                    ".");
    // spng refuses sides past 2^31 - 1 in the header, so both fit an int.
    return {static_cast<int>(ihdr.width), static_cast<int>(ihdr.height)};
}

} // namespace vantelle
