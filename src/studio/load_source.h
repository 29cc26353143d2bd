#pragma once

#include "base/task_token.h"
#include "frames/passing_sink.h"
#include "sources/source_kind.h"
#include "studio/studio.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The same for an image sequence: the image files directly in `folder`, or `files`, in natural
// order of their names (studio.source_path becomes the folder, or the first file in that order),
// each frame shown for the duration fps_var gives (frame_duration_ms), which stays as it was.
// Lists the folder before anything changes, and throws Error naming it when it holds no image.
void load_image_folder(Studio& studio, const std::filesystem::path& folder,
                       const TaskToken& task = TaskToken::unattended());
void load_image_files(Studio& studio, const std::vector<std::filesystem::path>& files,
                      const TaskToken& task = TaskToken::unattended());

// How long each frame of an image sequence is shown at the FPS text: 1000 / FPS milliseconds,
// whole, at least 1, with an FPS below 1 (or not a number) read as 1; a text that is no number
// reads as 10.
int frame_duration_ms(const std::string& fps_text);

// How long playback shows `frame` of the studio's source: an image sequence's frames follow the
// FPS as it is now, since their pictures carry no timing of their own; other frames keep theirs.
int shown_duration_ms(const Studio& studio, const SourceFrame& frame);

// The same for an animated or still WebP, and for an APNG or plain PNG (one frame).
void load_webp(Studio& studio, const std::filesystem::path& path,
               const TaskToken& task = TaskToken::unattended());
void load_apng(Studio& studio, const std::filesystem::path& path,
               const TaskToken& task = TaskToken::unattended());

// An image sequence for a folder (load_image_folder); otherwise by source_file_kind: load_gif,
// load_webp or load_apng, a one-frame image sequence for an image file of another kind (JPEG,
// BMP, TIFF, TGA), load_video for anything else. Given `pass`, no picture is kept: each frame
// is shown to it as it is decoded, and reading the frames' pixels afterwards throws
// PictureNotHeld. Returns false, with the frame list cut short and the load not finished, when
// `pass` refused the source, or when it is an image sequence, whose frames are always kept.
bool load_any_source(Studio& studio, const std::filesystem::path& path,
                     const TaskToken& task = TaskToken::unattended(),
                     const PictureVisitor* pass = nullptr);

// load_any_source for one path; several load as an image sequence of those files
// (load_image_files). Throws Error naming the first path that is not an image file when there
// are several.
void load_sources(Studio& studio, const std::vector<std::filesystem::path>& paths,
                  const TaskToken& task = TaskToken::unattended());

// What loads the studio's source again: the files of a sequence chosen file by file, otherwise
// the source path alone. Empty when nothing is loaded.
std::vector<std::filesystem::path> source_paths(const Studio& studio);

// `path` without separators at its end ("frames/" is "frames"), so that its file name is the
// folder's.
std::filesystem::path without_trailing_separator(const std::filesystem::path& path);

// Gives the memory of frames that are gone back to the system, so that a large source leaves
// nothing behind once a smaller one replaces it. A load calls it; so does whoever held on to the
// old frames during the load and has let them go since.
void give_back_frame_memory();

// Resets what depends on the source: crop box, frame range, preview position, playback, FPS.
// Throws Error("No frames found.") when nothing was decoded.
void after_load_source(Studio& studio);

// Something the last load has to tell besides its frames, with a word naming its kind.
struct LoadNotice {
    std::string code; // "video_cut", "alpha_dropped"
    std::string text;
};

// What the last load has to tell: for a video the frame cap cut short, "clip.mp4 runs 120 s;
// the first 50 s (500 frames at 10 per second) are used"; for a video whose transparency could
// not be decoded, that its frames are opaque. Empty otherwise.
std::vector<LoadNotice> load_notices(const Studio& studio);

// The FPS text for the frames' average duration ("10", "14.286", "12.5"), or no value when no
// frame has a positive duration.
std::optional<std::string> fps_text_from_durations(const FrameList& frames);

// Writes fps_text_from_durations into fps_var when there is one.
void update_fps_from_source(Studio& studio);

} // namespace vantelle
