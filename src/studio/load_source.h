#pragma once

#include "base/task_token.h"
#include "sources/passed_picture.h"
#include "sources/source_kind.h"
#include "studio/studio.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace vantelle {

// The settings every successful load writes: the frame range, and the FPS, which the frames'
// durations always give since every decoded frame lasts at least 1 ms.
inline constexpr std::array<std::string ExportSettings::*, 3> SETTINGS_WRITTEN_BY_LOAD = {
    &ExportSettings::start_var, &ExportSettings::end_var, &ExportSettings::fps_var};

// Whether the file is read as a GIF: its last extension, in any letter case, is ".gif".
bool is_gif_path(const std::filesystem::path& path);

// Stops playback, drops the current source with what was remembered of it, decodes the GIF into
// studio.frames, then finishes the load. Throws Error on failure; the frames decoded before it
// stay. Throws Cancelled when `task` is stopped, with the studio as it was before the call.
void load_gif(Studio& studio, const std::filesystem::path& path,
              const TaskToken& task = TaskToken::unattended());

// The same for a video, sampled at the rate of video_sample_fps_var. The checks that the video
// decoder is available fail before anything changes.
void load_video(Studio& studio, const std::filesystem::path& path,
                const TaskToken& task = TaskToken::unattended());

// The same for an animated or still WebP, and for an APNG or plain PNG (one frame).
void load_webp(Studio& studio, const std::filesystem::path& path,
               const TaskToken& task = TaskToken::unattended());
void load_apng(Studio& studio, const std::filesystem::path& path,
               const TaskToken& task = TaskToken::unattended());

// load_gif and load_video for frames that keep no pictures: each is shown to `visit` as it is
// decoded (see decode_gif_passing and decode_video_passing).
void load_gif_passing(Studio& studio, const std::filesystem::path& path,
                      const PictureVisitor& visit, const TaskToken& task = TaskToken::unattended());
void load_video_passing(Studio& studio, const std::filesystem::path& path,
                        const PictureVisitor& visit,
                        const TaskToken& task = TaskToken::unattended());

// load_gif, load_webp, load_apng or load_video, chosen by source_file_kind.
void load_any_source(Studio& studio, const std::filesystem::path& path,
                     const TaskToken& task = TaskToken::unattended());

// The same for frames that keep no pictures (see load_gif_passing).
void load_any_source_passing(Studio& studio, const std::filesystem::path& path,
                             const PictureVisitor& visit,
                             const TaskToken& task = TaskToken::unattended());

// load_any_source without videos, for a batch of animations: a WebP or PNG by source_file_kind, a
// GIF otherwise, whatever the file's extension.
void load_animation(Studio& studio, const std::filesystem::path& path,
                    const TaskToken& task = TaskToken::unattended());

// Gives the memory of frames that are gone back to the system, so that a large source leaves
// nothing behind once a smaller one replaces it. A load calls it; so does whoever held on to the
// old frames during the load and has let them go since.
void give_back_frame_memory();

// Resets what depends on the source: crop box, frame range, preview position, playback, FPS.
// Throws Error("No frames found.") when nothing was decoded.
void after_load_source(Studio& studio);

// What the last load has to tell besides its frames: for a video the frame cap cut short,
// "clip.mp4 runs 120 s; the first 50 s (500 frames at 10 per second) are used". Empty otherwise.
std::string load_notice(const Studio& studio);

// The FPS text for the frames' average duration ("10", "14.286", "12.5"), or no value when no
// frame has a positive duration.
std::optional<std::string> fps_text_from_durations(const FrameList& frames);

// Writes fps_text_from_durations into fps_var when there is one.
void update_fps_from_source(Studio& studio);

} // namespace vantelle
