#pragma once

#include "base/task_token.h"
#include "frames/passed_picture.h"
#include "frames/source_frame.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace vantelle {

// Whether the bytes begin with the PNG signature (an APNG's too).
bool starts_as_png(std::span<const std::uint8_t> head);

// Decodes every frame of the APNG at `path`, appending each to `frames` as it is complete: the
// whole canvas with the frame blended over or replacing its area and the previous frame disposed
// of as the file says, alpha kept, shown for the frame's own delay in milliseconds. A plain PNG
// gives one frame. Throws Error naming the file and the cause; the frames decoded before it stay.
// `task` hears of every frame, of the count the file declares, and may stop the decode there.
void decode_apng(const std::filesystem::path& path, FrameList& frames,
                 const TaskToken& task = TaskToken::unattended());

// As decode_apng, but no picture is kept: each frame is shown to `visit` as it is composed, then
// keeps only its record (see decode_gif_passing).
void decode_apng_passing(const std::filesystem::path& path, FrameList& frames,
                         const PictureVisitor& visit,
                         const TaskToken& task = TaskToken::unattended());

} // namespace vantelle
