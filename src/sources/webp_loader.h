#pragma once

#include "base/task_token.h"
#include "frames/passed_picture.h"
#include "frames/source_frame.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace vantelle {

// Whether the bytes begin as a WebP file does ("RIFF", a size, "WEBP").
bool starts_as_webp(std::span<const std::uint8_t> head);

// Decodes every frame of the WebP at `path`, animated or still (one frame), appending each to
// `frames` as it is complete: the whole canvas with the frame blended and the previous one
// disposed of as the file says, alpha kept, shown for the frame's duration in milliseconds.
// Throws Error naming the file and the cause; the frames decoded before it stay in `frames`.
// `task` hears of every frame, of the count the file declares, and may stop the decode there.
void decode_webp(const std::filesystem::path& path, FrameList& frames,
                 const TaskToken& task = TaskToken::unattended());

// As decode_webp, but no picture is kept: each frame is shown to `visit` as it is composed, then
// keeps only its record (see decode_gif_passing).
void decode_webp_passing(const std::filesystem::path& path, FrameList& frames,
                         const PictureVisitor& visit,
                         const TaskToken& task = TaskToken::unattended());

} // namespace vantelle
