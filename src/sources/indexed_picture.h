#pragma once

#include "sources/frame_image.h"

namespace vantelle {

// `canvas` as a frame image held in the least memory it fits: one byte a pixel indexing a
// palette of its own when it has at most 256 distinct RGBA values (a GIF's composed frames
// nearly always do, transparency included), RGBA otherwise. When `previous` holds the same
// picture, the two share it.
FrameImage compact_frame_image(const Image& canvas, const FrameImage* previous);

} // namespace vantelle
