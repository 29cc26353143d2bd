#pragma once

#include "sources/decode_progress.h"
#include "sources/source_frame.h"

#include <filesystem>

namespace vantelle {

// Whether this build can decode videos at all.
bool video_decoding_available();

// Decodes the video at `path`, sampling one picture for every tick of 1/rate seconds from its
// start, and appends each as an opaque frame of `duration_ms` to `frames` until the video ends
// or `frames` holds `max_frames`. Frames stand as a player shows them: a phone's recorded
// rotation and any mirroring are applied. Throws Error naming the cause; earlier frames stay.
// `progress` hears of every frame, with the count the video's stated length gives (at most
// max_frames; 0 when the container does not state it).
void decode_video(const std::filesystem::path& path, double rate, int duration_ms, int max_frames,
                  FrameList& frames, const DecodeProgress& progress = {});

} // namespace vantelle
