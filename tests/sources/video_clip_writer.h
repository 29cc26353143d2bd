#pragma once

#include "imaging/image.h"

#include <filesystem>
#include <optional>

namespace vantelle::testing_support {

// The display matrix a clip's track carries: the picture turned `clockwise_degrees` as a player
// shows it, then mirrored left to right and/or top to bottom.
struct DisplayTransform {
    double clockwise_degrees = 0.0;
    bool mirror_x = false;
    bool mirror_y = false;
};

// Writes `frame_count` copies of `picture` (its alpha ignored) at 5 frames per second as
// lossless PNG pictures in a QuickTime file, whose track carries `transform` when given. Throws
// std::runtime_error when FFmpeg's libraries refuse, or when this build has none.
void write_png_clip(const std::filesystem::path& path, const Image& picture, int frame_count,
                    const std::optional<DisplayTransform>& transform);

} // namespace vantelle::testing_support
