#pragma once

#include "imaging/image.h"

namespace vantelle {

// The largest side the viewer uploads by default; 2048 costs more and not every viewer shows it.
inline constexpr int DEFAULT_UPLOAD_SIDE = 1024;

// The side a picture side of `side` pixels gets on upload: a power of two, rounded down unless
// `side` is more than 1.75 times the power below it, and at most `max_side`. Throws Error when
// `side` is not positive or `max_side` is not a power of two.
int uploaded_side(int side, int max_side = DEFAULT_UPLOAD_SIDE);

// Both sides of `atlas` as uploaded_side rounds them, each on its own.
Size uploaded_size(Size atlas, int max_side = DEFAULT_UPLOAD_SIDE);

// The texture Second Life keeps of `atlas`: the picture resampled to uploaded_size with the
// program's Lanczos filter (the JPEG 2000 loss is not modelled). Throws Error for an empty atlas.
Image upload_texture(const Image& atlas, int max_side = DEFAULT_UPLOAD_SIDE);

} // namespace vantelle
