#pragma once

#include "imaging/image.h"

#include <optional>

namespace vantelle {

enum class ResampleFilter { Lanczos, Bilinear };

// The part of `image` inside `box`; whatever of the box lies outside the image reads as
// (0, 0, 0, 0). A box with no area gives an empty picture.
Image crop(const Image& image, const Box& box);

// Bounding box of the pixels whose alpha is not 0, or no value when every pixel is transparent.
std::optional<Box> alpha_bounds(const Image& image);

// The same for the region `box` of `image` (outside the image counts as transparent), without
// copying it; the result is relative to the region's top-left corner, as if it were cropped.
std::optional<Box> alpha_bounds(const Image& image, const Box& box);

// `image` scaled to exactly width x height. The kernel widens when shrinking so every source
// pixel contributes; filtering runs on premultiplied alpha so transparent pixels leave no
// dark fringe. Throws Error when a target side is not positive.
Image resize(const Image& image, int width, int height, ResampleFilter filter);

// `image` shrunk, keeping its proportions, to fit within max_width x max_height; a picture that
// already fits is returned unchanged (never enlarged).
Image shrink_to_fit(const Image& image, int max_width, int max_height, ResampleFilter filter);

// Draws `source` over `destination` with its top-left corner at (left, top), standard "over"
// compositing; whatever falls outside `destination` is dropped.
void composite_over(Image& destination, const Image& source, int left, int top);

// Mean absolute difference of the red, green and blue channels of two pictures of one size,
// each channel averaged over all pixels, then the three averages averaged (0 to 255).
double mean_abs_difference_rgb(const Image& a, const Image& b);

} // namespace vantelle
