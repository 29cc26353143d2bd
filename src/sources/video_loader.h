#pragma once

#include "frames/frame_sink.h"

#include <filesystem>
#include <optional>

namespace vantelle {

// Whether videos can be decoded: the build has FFmpeg, and its libraries load.
bool video_decoding_available();

// What a video load says when FFmpeg's libraries cannot be loaded, or the build has none.
inline constexpr const char* VIDEO_MODULE_MISSING =
    "Video import module was not bundled correctly. Rebuild with build_windows_exe.bat from the "
    "v7 package.";

// What a decode learnt of the video beside its frames.
struct VideoRun {
    double rate = 10.0;                   // frames sampled a second
    int max_frames = 0;                   // the most frames the decode would keep
    std::optional<double> stated_seconds; // the video's length as its file states it, if it does
    bool cut = false;                     // max_frames was reached with more of the video left
    bool alpha_dropped = false; // the stream's alpha could not be decoded: frames are opaque
};

// Decodes the video at `path`, sampling one picture for every tick of 1/rate seconds from its
// start, and hands each to `sink` as a frame of `duration_ms`, with the stream's alpha where it
// has one, until the video ends, `max_frames` were handed on (telling whether that cut it short)
// or the sink wants no more. Frames stand as a player shows them: a phone's recorded rotation and
// any mirroring are applied. Throws Error naming the cause; earlier frames stay. The sink is told
// the count the stated length gives (at most max_frames; 0 when the container does not state it).
VideoRun decode_video(const std::filesystem::path& path, double rate, int duration_ms,
                      int max_frames, FrameSink& sink);

} // namespace vantelle
