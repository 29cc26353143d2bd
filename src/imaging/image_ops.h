#pragma once

#include "imaging/image.h"

#include <optional>

namespace vantelle {

enum class ResampleFilter { Lanczos, Bilinear };

class ResampleScratch;

// The part of `image` inside `box`; whatever of the box lies outside the image reads as
// (0, 0, 0, 0), so the box may reach past any edge. A box with no area gives an empty picture
// (a side that is not positive is 0).
Image crop(const Image& image, const Box& box);

// Bounding box of the pixels whose alpha is not 0, or no value when every pixel is transparent.
std::optional<Box> alpha_bounds(const Image& image);

// The same for the region `box` of `image` (outside the image counts as transparent), without
// copying it; the result is relative to the region's top-left corner, as if it were cropped.
// Rows are scanned from the top and from the bottom until a visible pixel turns up, then the
// rows between only as far as the left and right edges found so far: an opaque frame costs
// about width + height reads.
std::optional<Box> alpha_bounds(const Image& image, const Box& box);

// `image` scaled to exactly width x height, resampled like Pillow's Image.resize: separable
// (across, then down), Lanczos with a = 3 or the triangle of bilinear, the kernel widened by the
// reduction factor when shrinking so every source pixel contributes, pixel centres at
// (i + 0.5) * scale, weights normalised per output pixel. Filtering runs in float on
// premultiplied alpha, so transparent pixels leave no dark fringe; results are rounded and
// clamped to 0..255 and a pixel whose alpha rounds to 0 is (0, 0, 0, 0). On opaque pictures the
// result is within a level or two of Pillow's LANCZOS and BILINEAR (Pillow rounds its
// intermediate rows to 8 bits; with partial alpha it also premultiplies in 8 bits, so faint
// pixels differ more). The same size gives a copy; an empty picture gives a transparent one.
// Large pictures are split over threads with identical results. Throws Error when a target side
// is not positive. A `scratch` keeps weights and a row buffer for the next resize of the same
// sizes; without one they are made afresh.
Image resize(const Image& image, int width, int height, ResampleFilter filter,
             ResampleScratch* scratch = nullptr);
// As resize(crop(image, region), width, height, filter), reading the region where it lies
// instead of copying it first. Throws Error when the region is empty or reaches outside the
// picture.
Image resize_region(const Image& image, const Box& region, int width, int height,
                    ResampleFilter filter, ResampleScratch* scratch = nullptr);

// `image` with every `factor` x `factor` block of pixels averaged into one (each channel
// separately, rounded half up; blocks cut by the right or bottom edge average what they hold).
// The result is ceil(width / factor) x ceil(height / factor). A factor of 1 copies the picture.
Image reduce(const Image& image, int factor);

// `image` shrunk, keeping its proportions, to fit within max_width x max_height, the size chosen
// as Pillow's Image.thumbnail does (the other side rounded down or up, whichever keeps the
// aspect closer, at least 1). A picture that already fits, or an empty one, is returned
// unchanged (never enlarged). Throws Error when a limit is not positive.
Image shrink_to_fit(const Image& image, int max_width, int max_height, ResampleFilter filter);

// Draws `source` over `destination` with its top-left corner at (left, top), Porter-Duff "over"
// with straight alpha in and out, in the fixed point of Pillow's Image.alpha_composite;
// whatever falls outside `destination` is dropped (offsets may be negative). Over a fully
// transparent pixel the source pixel is copied exactly, an opaque source pixel replaces the
// destination, and a fully transparent result is (0, 0, 0, 0).
void composite_over(Image& destination, const Image& source, int left, int top);

// Copies `source` into `destination` with its top-left corner at (left, top), every channel as
// it is (a transparent pixel keeps its colour); whatever falls outside is dropped.
void copy_into(Image& destination, const Image& source, int left, int top);

// Mean absolute difference of the red, green and blue channels of two pictures of one size,
// each channel averaged over all pixels, then the three averages averaged (0 to 255). Alpha is
// ignored; two empty pictures give 0. Throws Error when the sizes differ.
double mean_abs_difference_rgb(const Image& a, const Image& b);

// The same measure on colours premultiplied by their alpha, with each pixel's alpha difference
// added to its colour differences: it sees a shape appear on transparency, which plain colours
// do not, and gives exactly mean_abs_difference_rgb for opaque pictures. Throws Error when the
// sizes differ.
double mean_abs_difference_visible(const Image& a, const Image& b);

// Whether every pixel's alpha is 255.
bool every_alpha_opaque(const Image& image);

// The colours multiplied by their alpha (rounded; opaque colours stay exactly as they are).
Image premultiply(const Image& image);

// mean_abs_difference_visible of two pictures already premultiplied: the alpha difference
// counts with the colour differences. Throws Error when the sizes differ.
double mean_abs_difference_premultiplied(const Image& a, const Image& b);

} // namespace vantelle
