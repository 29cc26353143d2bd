#pragma once

#include "imaging/image.h"

#include <filesystem>

namespace vantelle {

// Still pictures other than PNG (JPEG, BMP, TIFF, ...) are read by FFmpeg's image decoders,
// whose libraries are loaded with the first such picture.

// The size of the picture at `path`, from its header where the format has one. Throws Error
// naming the file and the reason when it cannot be read as a picture, or FFmpeg is missing.
Size still_image_size(const std::filesystem::path& path);

// The picture at `path` as 8-bit RGBA, opaque unless the format carries alpha. Throws as
// still_image_size does.
Image decode_still_image(const std::filesystem::path& path);

} // namespace vantelle
