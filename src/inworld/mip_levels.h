#pragma once

#include "imaging/image.h"

namespace vantelle {

// The deepest level checked: by level 4 a 1024 texture is 64 pixels, what a viewer shows of a
// face far off or while the texture is still loading.
inline constexpr int MAX_MIP_LEVEL = 4;

// Throws Error unless `level` is 0 to MAX_MIP_LEVEL.
void require_mip_level(int level);

// `texture` halved once: each 2 x 2 block averaged into one pixel (a side of 1 stays 1, a block
// cut by the edge averages what it holds).
Image halve(const Image& texture);

// `texture` halved `level` times (0 gives a copy). Throws Error unless level is 0 to
// MAX_MIP_LEVEL.
Image mip_level(const Image& texture, int level);

} // namespace vantelle
