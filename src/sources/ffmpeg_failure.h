#pragma once

#include <string>

namespace vantelle {

// What a user reads when an FFmpeg call fails with `code`: advice first, then FFmpeg's own
// words for it in quotes.
std::string ffmpeg_failure_text(int code);

} // namespace vantelle
