#pragma once

#include "imaging/image.h"

#include <filesystem>

namespace vantelle {

// Writes `image` as an 8-bit RGBA PNG, replacing any file of that name whole or not at all (see
// write_file_atomically). Throws Error naming the file and the cause when it cannot be written.
void write_png(const Image& image, const std::filesystem::path& path);

// Reads any PNG (palette, grey, RGB, with or without transparency) as 8-bit RGBA. Throws Error
// naming the file when it cannot be read.
Image read_png(const std::filesystem::path& path);

} // namespace vantelle
