/*
 * Clip writing for builds without FFmpeg: clip_writing_unavailable always gives a reason, so the
 * video tests skip, and both writers throw std::runtime_error if they are reached anyway.
 */
#include "video_clip_writer.h"

#include <stdexcept>

namespace vantelle::testing_support {

std::optional<std::string> clip_writing_unavailable()
{
    return "this build writes no video clips: it has no FFmpeg";
}

// Without FFmpeg the video tests skip before they write a clip.
void write_png_clip(const std::filesystem::path&, const Image&, int,
                    const std::optional<DisplayTransform>&)
{
    throw std::runtime_error("this build writes no video clips: it has no FFmpeg");
}

void write_yuv420_clip(const std::filesystem::path&, const std::vector<Image>&,
                       const std::optional<DisplayTransform>&)
{
    throw std::runtime_error("this build writes no video clips: it has no FFmpeg");
}

} // namespace vantelle::testing_support
