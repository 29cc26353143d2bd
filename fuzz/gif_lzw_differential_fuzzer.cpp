// Differential harness of the GIF LZW decoders: the fast decoder of regular data and the decoder
// of every code size must give exactly what giflib gives wherever they accept the data.
//
// The input is one image: its first byte picks the minimum code size (2 to 8, the sizes giflib
// reads), the next three its width (1 to 256) and height (1 to 64), and the rest is its LZW
// data, cut into sub-blocks here so that the whole search goes into the codes themselves.
#include "sources/gif_lzw.h"
#include "sources/gif_regular_lzw.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Image {
    int min_code_size = 0;
    int width = 0, height = 0;
    Bytes file;
    std::size_t data_at = 0; // just past the code size byte
};

Image image_from(const std::uint8_t* data, std::size_t size)
{
    Image image;
    image.min_code_size = 2 + data[0] % 7;
    image.width = 1 + (data[1] | ((data[2] & 1) << 8)) % 256;
    image.height = 1 + data[3] % 64;
    Bytes& f = image.file;
    const std::uint8_t w0 = std::uint8_t(image.width), w1 = std::uint8_t(image.width >> 8);
    const std::uint8_t h0 = std::uint8_t(image.height), h1 = 0;
    f = {'G', 'I', 'F', '8', '9', 'a', w0, w1, h0, h1, 0x87, 0, 0};
    f.resize(f.size() + 3 * 256, 0); // a global table of 256 colours: any index is a colour
    const Bytes descriptor = {0x2c, 0, 0, 0, 0, w0, w1, h0, h1, 0};
    f.insert(f.end(), descriptor.begin(), descriptor.end());
    f.push_back(std::uint8_t(image.min_code_size));
    image.data_at = f.size();
    for (std::size_t at = 4; at < size; at += 255) {
        const std::size_t n = std::min<std::size_t>(255, size - at);
        f.push_back(std::uint8_t(n));
        f.insert(f.end(), data + at, data + at + n);
    }
    f.push_back(0);
    f.push_back(0x3b);
    return image;
}

struct Reading {
    const Bytes* bytes;
    std::size_t at = 0;
};

int read_from_bytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* reading = static_cast<Reading*>(gif->UserData);
    const std::size_t count = std::min(std::size_t(length), reading->bytes->size() - reading->at);
    std::memcpy(out, reading->bytes->data() + reading->at, count);
    reading->at += count;
    return int(count);
}

// The image's indices as giflib decodes them, or nothing when giflib refuses the data.
Bytes decode_with_giflib(const Image& image)
{
    Reading reading{&image.file};
    int error = 0;
    GifFileType* gif = DGifOpen(&reading, read_from_bytes, &error);
    Bytes indices;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (gif && DGifGetRecordType(gif, &type) == GIF_OK && type == IMAGE_DESC_RECORD_TYPE &&
        DGifGetImageDesc(gif) == GIF_OK) {
        indices.resize(std::size_t(image.width) * std::size_t(image.height));
        if (DGifGetLine(gif, indices.data(), int(indices.size())) == GIF_ERROR)
            indices.clear();
    }
    DGifCloseFile(gif, &error);
    return indices;
}

[[noreturn]] void disagree(const char* what)
{
    std::fprintf(stderr, "decoders disagree: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const Image image = image_from(data, size);
    const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    const Bytes oracle = decode_with_giflib(image);

    Bytes fast(count);
    vantelle::RegularLzwDecoder regular;
    const bool regular_took =
        regular.decode(image.file, image.data_at, image.min_code_size, fast.data(), count);
    if (regular_took && oracle.empty())
        disagree("the fast decoder took data giflib refuses");
    if (regular_took && fast != oracle)
        disagree("the fast decoder and giflib decode different indices");

    // Row by row, as the loader reads it. A code past the table stops it by design where giflib
    // may go on with pixels of its own invention, so only a clean, complete read is compared.
    vantelle::LzwDecoder lzw(image.file, image.data_at, image.min_code_size);
    Bytes rows(count);
    bool complete = true;
    for (int y = 0; y < image.height && complete; ++y) {
        int filled = 0;
        const auto status =
            lzw.read(rows.data() + std::size_t(y) * std::size_t(image.width), image.width, filled);
        complete = filled == image.width &&
                   (status == vantelle::LzwDecoder::Status::more ||
                    (status == vantelle::LzwDecoder::Status::ended && y == image.height - 1));
    }
    if (regular_took && !(complete && rows == fast))
        disagree("the fast decoder took data the code-by-code decoder reads otherwise");
    if (complete && !oracle.empty() && rows != oracle)
        disagree("the code-by-code decoder and giflib decode different indices");
    return 0;
}
