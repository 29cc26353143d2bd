#pragma once

// Pixel helpers shared by the image operation files; not part of the imaging interface.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VANTELLE_IMAGE_OPS_SSE2 1
#else
#define VANTELLE_IMAGE_OPS_SSE2 0
#endif

namespace vantelle::pixel_words {

// The mask that keeps the alpha byte of a pixel loaded as one 32-bit word.
constexpr std::uint32_t alpha_word_mask =
    std::endian::native == std::endian::little ? 0xff000000u : 0x000000ffu;

inline std::uint32_t load_word(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace vantelle::pixel_words
