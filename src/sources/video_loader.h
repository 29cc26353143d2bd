#pragma once

#include "base/task_token.h"
#include "frames/passed_picture.h"
#include "frames/source_frame.h"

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
// start, and appends each as a frame of `duration_ms`, with the stream's alpha where it has one,
// to `frames` until the video ends or `frames` holds `max_frames`, and tells whether that cut it
// short. Frames stand as a player shows them: a phone's recorded rotation and any mirroring are
// applied. Throws Error naming the cause; earlier frames stay. `task` hears of every frame and
// may stop the decode there, with the count the stated length gives (at most max_frames; 0 when
// the container does not state it).
VideoRun decode_video(const std::filesystem::path& path, double rate, int duration_ms,
                      int max_frames, FrameList& frames,
                      const TaskToken& task = TaskToken::unattended());

// As decode_video, but no picture is kept: each sampled frame is shown to `visit` (a repeat with
// the pixels of the frame it repeats, and the count `task` would hear of), then keeps only
// its record, and reading its pixels throws PictureNotHeld. For work that needs every
// picture once, in order, without holding a long video in memory.
VideoRun decode_video_passing(const std::filesystem::path& path, double rate, int duration_ms,
                              int max_frames, FrameList& frames, const PictureVisitor& visit,
                              const TaskToken& task = TaskToken::unattended());

} // namespace vantelle
