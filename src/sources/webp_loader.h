#pragma once

#include "frames/frame_sink.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace vantelle {

// Whether the bytes begin as a WebP file does ("RIFF", a size, "WEBP").
bool starts_as_webp(std::span<const std::uint8_t> head);

// Decodes every frame of the WebP at `path`, animated or still (one frame), handing each to
// `sink` as it is complete: the whole canvas with the frame blended and the previous one
// disposed of as the file says, alpha kept, shown for the frame's duration in milliseconds.
// Throws Error naming the file and the cause; the frames handed on before it stay.
// The sink is told the count the file declares, and may end the decode early.
void decode_webp(const std::filesystem::path& path, FrameSink& sink);

} // namespace vantelle
