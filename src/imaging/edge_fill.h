#pragma once

#include "imaging/image.h"

namespace vantelle {

// `image` with every pixel made a factor x factor block of itself (nearest-neighbour enlarging
// by a whole factor). A factor below 2 copies the picture. Throws Error when the result would
// be too large.
Image enlarge_by(const Image& image, int factor);

// Every pixel of `image` outside `inner` takes the value of the nearest pixel inside it, so the
// picture's edge continues outward. Nothing changes when `inner`, cut to the picture, is empty.
void extrude_edges(Image& image, const Box& inner);

// In `region` of `image`, every fully transparent pixel takes the colour of the nearest pixel of
// the region that is not (alpha stays 0). Distance counts steps to any of the eight neighbours;
// of equally near pixels the one reached first wins, so the result does not depend on threads.
// Visible pixels are left as they are; a region with none is left as it is.
void bleed_into_transparency(Image& image, const Box& region);

} // namespace vantelle
