#pragma once

#include "imaging/image.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace vantelle::testing_support {

// A picture drawn in characters, one string per row:
// '.' transparent (0,0,0,0), '#' opaque white, 'r' 'g' 'b' opaque red, green, blue,
// 'k' opaque black, 'h' half-transparent white (255,255,255,128).
Image image_from_art(std::initializer_list<const char*> rows);

// A picture of one colour.
Image solid_image(int width, int height, Rgba colour);

// A readable description of the first few pixels where two pictures differ ("" when equal).
std::string describe_difference(const Image& expected, const Image& actual);

} // namespace vantelle::testing_support
