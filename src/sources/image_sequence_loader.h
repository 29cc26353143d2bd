#pragma once

#include "base/task_token.h"
#include "frames/frame_sink.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace vantelle {

// Whether the file is read as one picture of an image sequence: its last extension, in any
// letter case, is that of a still picture format (PNG, JPEG, BMP, TIFF, TGA).
bool is_image_path(const std::filesystem::path& path);

// Whether `a` comes before `b` in the order people number files in: letters compared without
// regard to case, each run of digits as the number it writes ("frame2" before "frame10"). Names
// equal by that rule fall back to their bytes, so the order is total.
bool natural_less(std::string_view a, std::string_view b);

// The image files directly in `folder` (not in its subfolders), in natural order of their
// names; other files and hidden ones are left out. Throws Error naming the folder when it cannot
// be read or holds no image.
std::vector<std::filesystem::path> image_files_in_folder(const std::filesystem::path& folder);

// Decodes `files` in order, handing one frame of `duration_ms` per file to `sink`, with its
// alpha. Pictures of different sizes are centred on a frame of the largest width and the largest
// height, transparent around them; a smaller picture is held at its own size. Every file's size
// is read before any is decoded, so a file that cannot be read, a side past MAX_SOURCE_SIDE or
// frames that would not fit in memory fail first. Throws Error naming the file and why; frames
// decoded before stay. `source` (the folder, or the first file) names the sequence in memory
// messages. The sink is told the file count; `task` may stop the reading of sizes.
void decode_image_sequence(const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& source, int duration_ms, FrameSink& sink,
                           const TaskToken& task = TaskToken::unattended());

} // namespace vantelle
