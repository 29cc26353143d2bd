#pragma once

#include "imaging/image.h"

#include <optional>

namespace vantelle {

// The crop box: left, top, right, bottom in pixels of the first frame (right, bottom exclusive).
using CropBox = Box;

// The part of `image` inside the crop box (outside the picture reads as transparent), or a copy
// of the whole picture when there is no crop box. Never shares pixels with `image`.
Image apply_crop(const Image& image, const std::optional<CropBox>& crop_box);

// The region of a frame that the crop box selects: the box itself, or the whole picture.
Box crop_region(const Image& image, const std::optional<CropBox>& crop_box);
Box crop_region(Size frame, const std::optional<CropBox>& crop_box);

// The crop box clamped into a first frame of `frame_size`: at least 2 x 2 pixels and inside the
// frame (for frames at least 2 pixels a side). Clamps left, top, right, bottom in that order.
CropBox validate_crop_box(const CropBox& box, Size frame_size);

} // namespace vantelle
