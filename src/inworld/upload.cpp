#include "inworld/upload.h"

#include "base/error.h"
#include "imaging/image_ops.h"

#include <string>

namespace vantelle {

int uploaded_side(int side, int max_side)
{
    if (max_side <= 0 || (max_side & (max_side - 1)) != 0)
        throw Error("The largest upload side must be a power of two, not " +
                    std::to_string(max_side) + ".");
    if (side <= 0)
        throw Error("A picture side of " + std::to_string(side) + " pixels cannot be uploaded.");
    if (side >= max_side)
        return max_side;
    int below = 1;
    while (below * 2 <= side)
        below *= 2;
    // The viewer prefers the smaller texture to save bandwidth: rounding up needs more than
    // 1.75 times the power below, not the 1.5 of plain nearest rounding. Integer form of
    // side / below > 1.75, so 896 over 512 (exactly 1.75) rounds down.
    return side * 4 > below * 7 ? below * 2 : below;
}

Size uploaded_size(Size atlas, int max_side)
{
    return {uploaded_side(atlas.width, max_side), uploaded_side(atlas.height, max_side)};
}

Image upload_texture(const Image& atlas, int max_side)
{
    if (atlas.empty())
        throw Error("An empty picture cannot be uploaded.");
    const Size size = uploaded_size(atlas.size(), max_side);
    return resize(atlas, size.width, size.height, ResampleFilter::Lanczos);
}

} // namespace vantelle
