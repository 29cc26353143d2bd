#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantelle::testing_support {

// Why FFmpeg's command-line tool cannot write clips with `encoder` here (it is not installed,
// lacks that encoder, or the tests run on Windows, where it is not shipped), or no value when
// it can. Clips from the tool are those the program meets from other software: a WebM sticker
// with alpha, a ProRes 4444 export.
std::optional<std::string> ffmpeg_tool_unavailable(const std::string& encoder);

// Runs `ffmpeg -y -loglevel error ARGUMENTS OUTPUT` (the arguments already quoted for the shell)
// and throws std::runtime_error with the tool's words when it fails or writes no `output`.
void run_ffmpeg_tool(const std::string& arguments, const std::filesystem::path& output);

} // namespace vantelle::testing_support
