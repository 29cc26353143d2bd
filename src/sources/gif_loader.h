#pragma once

#include "base/task_token.h"
#include "frames/passed_picture.h"
#include "frames/source_frame.h"

#include <filesystem>

namespace vantelle {

// Decodes every image of the GIF at `path`, in file order, appending one frame per image to
// `frames` as soon as it is complete: the whole logical screen as the format renders it at that
// point, with its duration in milliseconds. Throws Error with a readable reason on any failure;
// the frames decoded before it stay in `frames`. `task` hears of every frame and may stop the
// decode there (no expected count: a GIF does not say how many images it holds).
void decode_gif(const std::filesystem::path& path, FrameList& frames,
                const TaskToken& task = TaskToken::unattended());

// As decode_gif, but no picture is kept: each frame is shown to `visit` as it is composed, with
// the number of images the file's block structure holds, then keeps only its record (opaque when
// every pixel of it is), and reading its pixels throws PictureNotHeld.
void decode_gif_passing(const std::filesystem::path& path, FrameList& frames,
                        const PictureVisitor& visit,
                        const TaskToken& task = TaskToken::unattended());

} // namespace vantelle
