#pragma once

#include "frames/frame_sink.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace vantelle {

// Whether the bytes begin with the PNG signature (an APNG's too).
bool starts_as_png(std::span<const std::uint8_t> head);

// Decodes every frame of the APNG at `path`, handing each to `sink` as it is complete: the
// whole canvas with the frame blended over or replacing its area and the previous frame disposed
// of as the file says, alpha kept, shown for the frame's own delay in milliseconds. A plain PNG
// gives one frame. Throws Error naming the file and the cause; the frames decoded before it stay.
// The sink is told the count the file declares, and may end the decode early.
void decode_apng(const std::filesystem::path& path, FrameSink& sink);

} // namespace vantelle
