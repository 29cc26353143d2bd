#pragma once

#include "inworld/export_playback.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace vantelle {

// The most pictures one run writes: minutes of any export, and far from filling a disk with
// files when a span is asked for in error.
inline constexpr std::size_t MAX_PLAYED_PICTURES = 10'000;

// The name of the picture written for timeline entry `index`: frame_0000.png, frame_0001.png ...
std::string played_picture_name(std::size_t index);

// One line of `play-as-sl`'s listing for `entry`: its time, texture, frame and window.
std::string timeline_line(const TimelineEntry& entry, const std::string& picture_name);

// What `play-as-sl --json` prints: the script played, each texture's sizes before and after
// upload with the rows and columns it loses, and the timeline with each entry's picture.
nlohmann::ordered_json playback_json(const std::filesystem::path& folder,
                                     const ExportPlayback& playback, double seconds);

// Plays the export in `folder` as Second Life would and writes what the face shows into
// `frames_folder`, one PNG per timeline entry. Returns the exit code: 0, or 1 after telling why
// on stderr (also, before writing anything, when the timeline holds more than
// MAX_PLAYED_PICTURES entries).
int run_play_as_sl(const std::filesystem::path& folder, const PlayOptions& options,
                   const std::filesystem::path& frames_folder, bool json);

} // namespace vantelle
