#pragma once

#include "frames/frame_sink.h"

#include <filesystem>

namespace vantelle {

// Decodes every image of the GIF at `path`, in file order, handing `sink` one frame per image as
// soon as it is complete: the whole logical screen as the format renders it at that point, with
// its duration in milliseconds, of the count of images the file's blocks hold. Throws Error with
// a readable reason on any failure; the frames handed on before it stay. Ends early, without an
// error, when the sink wants no more.
void decode_gif(const std::filesystem::path& path, FrameSink& sink);

} // namespace vantelle
