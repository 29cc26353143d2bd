#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantelle {

// A fast decoder for the LZW data of GIF images that are well formed, which is nearly all of
// them. Every string in the code table is a stretch of pixels already decoded, so a code is
// expanded by copying that stretch instead of walking the table one pixel at a time as giflib
// does. Anything irregular (data that ends early, an end code before the last pixel, a code the
// table does not hold yet) is left to LzwDecoder, which reads it code by code and says where and
// why it stopped.
class RegularLzwDecoder {
public:
    // Decodes the image whose data sub-blocks start at `bytes[at]` (just past the code size
    // byte) into exactly `count` palette indices, in the order they are stored. False when the
    // data is not regular; `out` then holds nothing of use.
    bool decode(const std::vector<std::uint8_t>& bytes, std::size_t at, int min_code_size,
                std::uint8_t* out, std::size_t count);

private:
    std::vector<std::uint8_t> data_; // the sub-blocks' contents joined, reused between images
    std::array<std::uint32_t, 4096> start_{}; // where a code's string was first written
    std::array<std::uint32_t, 4096> length_{};
};

} // namespace vantelle
