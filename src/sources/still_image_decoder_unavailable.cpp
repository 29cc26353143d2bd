#include "sources/still_image_decoder.h"

#include "base/error.h"
#include "base/path_text.h"

#include <string>

namespace vantelle {
namespace {

[[noreturn]] void refuse(const std::filesystem::path& path)
{
    throw Error("Could not read " + path_to_utf8(path.filename()) +
                ": this build reads PNG images only (other pictures need FFmpeg).");
}

} // namespace

// This build was made without FFmpeg, which reads every still picture but PNG.
Size still_image_size(const std::filesystem::path& path) { refuse(path); }

Image decode_still_image(const std::filesystem::path& path) { refuse(path); }

} // namespace vantelle
