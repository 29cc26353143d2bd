#include "sources/video_loader.h"

#include "base/error.h"

namespace vantelle {

// This build was made without FFmpeg, so every video load fails with the same advice.
bool video_decoding_available() { return false; }

VideoRun decode_video(const std::filesystem::path&, double, int, int, FrameSink&)
{
    throw Error(VIDEO_MODULE_MISSING);
}

} // namespace vantelle
