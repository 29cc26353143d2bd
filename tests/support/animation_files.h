#pragma once

#include "imaging/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantelle::testing_support {

// One frame of an animation written by a test: its picture, where it goes on the canvas, how long
// it shows, whether it blends over what is there (or replaces it) and whether its area is cleared
// once it has been shown (`dispose_previous`: put back as it was, APNG only).
struct AnimationFrame {
    Image picture;
    int left = 0;
    int top = 0;
    int duration_ms = 100;
    bool blend = false;
    bool dispose_background = false;
    bool dispose_previous = false;
};

// An animated WebP (lossless, so the pixels come back exactly) of these frames on a canvas of
// `canvas`; offsets must be even, as WebP stores them halved. A single frame with `still` makes
// a plain still WebP instead.
std::string make_webp(Size canvas, const std::vector<AnimationFrame>& frames, bool still = false);

// How make_apng stores the pixels.
enum class PngColours { Rgba, Palette };

// An APNG of these frames on a canvas of `canvas`, the first frame being the default image
// (it must cover the canvas). Durations are written in thousandths of a second.
std::string make_apng(Size canvas, const std::vector<AnimationFrame>& frames,
                      PngColours colours = PngColours::Rgba);

// The same bytes with the one at `at` changed, to damage a file.
std::string with_byte_flipped(std::string bytes, std::size_t at);

// Where the chunk of this four-letter type starts (its length field), the n-th one counting
// from 0; std::string::npos when there is none.
std::size_t png_chunk_at(const std::string& png, const char* type, int nth = 0);

} // namespace vantelle::testing_support
