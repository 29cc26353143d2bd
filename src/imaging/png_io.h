#pragma once

#include "base/atomic_write.h"
#include "imaging/image.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace vantelle {

// Writes `image` as an 8-bit RGBA PNG, replacing any file of that name whole or not at all (see
// write_file_atomically, which also tells what `writer` is). Throws Error naming the file and the
// cause when it cannot be written.
void write_png(const Image& image, const std::filesystem::path& path,
               const FileByteWriter& writer = hand_to_file);

// Writes `image` as an 8-bit RGB PNG, its alpha left out, otherwise as write_png does.
void write_opaque_png(const Image& image, const std::filesystem::path& path,
                      const FileByteWriter& writer = hand_to_file);

// Makes the bytes write_png writes for a picture of `size`, from its rows handed over in order,
// so that encoding can start before the lower rows exist.
class PngRowEncoder {
public:
    // Throws Error when the size cannot be encoded.
    explicit PngRowEncoder(Size size);
    ~PngRowEncoder();
    PngRowEncoder(const PngRowEncoder&) = delete;
    PngRowEncoder& operator=(const PngRowEncoder&) = delete;

    // Encodes rows `first` to `end` (exclusive) of `image`, which has the size given; they must
    // follow the rows encoded before.
    void add_rows(const Image& image, int first, int end);
    // The whole file, once every row is in. Throws Error when rows are missing.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads any PNG (palette, grey, RGB, with or without transparency) as 8-bit RGBA. Throws Error
// naming the file when it cannot be read.
Image read_png(const std::filesystem::path& path);

// The size of the PNG at `path`, read from its header without decoding a row. Throws Error
// naming the file when it cannot be opened or does not start as a PNG does.
Size read_png_size(const std::filesystem::path& path);

// The same for a PNG held in memory. Throws Error with the decoder's reason alone ("crc mismatch"),
// for the caller to say which file it was; std::bad_alloc when no decoder can be had.
Image decode_png(std::span<const std::uint8_t> bytes);

} // namespace vantelle
