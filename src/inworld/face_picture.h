#pragma once

#include "imaging/image.h"
#include "inworld/timeline.h"

namespace vantelle {

// What a face of `face` pixels shows of `texture` (one mip level of an uploaded texture) through
// `window`: each face pixel samples the texture at its centre bilinearly, on the stored
// straight-alpha values and wrapping at the edges, as a graphics card samples a repeating
// texture. So a window whose edges fall between texels blends in its neighbour's border as it
// does in-world. Throws Error when the texture is empty or a face side is not positive.
Image face_picture(const Image& texture, const UvWindow& window, Size face);

// The face size that shows `window` at the resolution of the atlas it was cut from (`atlas` the
// exported picture's size), so the frame keeps its drawn shape: the window's pixels there,
// rounded, at least 1 x 1.
Size window_face_size(const UvWindow& window, Size atlas);

} // namespace vantelle
