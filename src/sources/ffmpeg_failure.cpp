#include "sources/ffmpeg_failure.h"

#include "sources/ffmpeg_api.h"

#include <cerrno>

namespace vantelle {

// FFmpeg's words for `code` ("Device or resource busy", "Invalid data found when processing
// input") say what went wrong inside the library, not what the user can do: they come quoted,
// after the advice.
std::string ffmpeg_failure_text(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff().av_strerror(code, text, sizeof text);
    const std::string advice =
        code == AVERROR(ENOMEM)
            ? "there is not enough memory for it; close other programs or use a shorter or "
              "smaller video"
            : "the file may be damaged, too large, or in a form this FFmpeg cannot decode; "
              "convert it to an ordinary MP4 (H.264) video and load that";
    return advice + " (FFmpeg says \"" + text + "\").";
}

} // namespace vantelle
