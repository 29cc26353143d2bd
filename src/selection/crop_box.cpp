#include "selection/crop_box.h"

#include "imaging/image_ops.h"

#include <algorithm>

namespace vantelle {

Box crop_region(const Image& image, const std::optional<CropBox>& crop_box)
{
    return crop_region(image.size(), crop_box);
}

Box crop_region(Size frame, const std::optional<CropBox>& crop_box)
{
    return crop_box ? *crop_box : Box{0, 0, frame.width, frame.height};
}

Image apply_crop(const Image& image, const std::optional<CropBox>& crop_box)
{
    return crop(image, crop_region(image, crop_box));
}

CropBox validate_crop_box(const CropBox& box, Size frame_size)
{
    // Each clamp uses the values already clamped; a frame under 2 pixels a side lets the box
    // reach past its left or top edge, which then reads as transparent.
    const int w = frame_size.width;
    const int h = frame_size.height;
    CropBox out;
    out.left = std::min(std::max(0, box.left), w - 2);
    out.top = std::min(std::max(0, box.top), h - 2);
    out.right = std::min(std::max(out.left + 2, box.right), w);
    out.bottom = std::min(std::max(out.top + 2, box.bottom), h);
    return out;
}

} // namespace vantelle
