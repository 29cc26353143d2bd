#pragma once

#include "imaging/image.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantelle::testing_support {

// The display matrix a clip's track carries: the picture turned `clockwise_degrees` as a player
// shows it, then mirrored left to right and/or top to bottom.
struct DisplayTransform {
    double clockwise_degrees = 0.0;
    bool mirror_x = false;
    bool mirror_y = false;
};

// Why this build cannot write the clips below, or no value when it can: a build without FFmpeg,
// or one whose FFmpeg holds only the decoders and demuxers the program reads with (the Windows
// build's) and none of the encoders and the muxer these clips are written with.
std::optional<std::string> clip_writing_unavailable();

// Writes `frame_count` copies of `picture` (its alpha ignored) at 5 frames per second as
// lossless PNG pictures in a QuickTime file, whose track carries `transform` when given. Throws
// std::runtime_error when FFmpeg's libraries refuse, or when this build has none.
void write_png_clip(const std::filesystem::path& path, const Image& picture, int frame_count,
                    const std::optional<DisplayTransform>& transform);

// Writes `pictures` (their alpha ignored) one after another at 5 frames per second in planar
// 4:2:0 with the lossless FFV1 codec in a QuickTime file, so the decoder hands back exactly the
// planes the encoder got and only the conversion to RGBA decides the colours. Any size works,
// odd ones included. Throws std::runtime_error like write_png_clip.
void write_yuv420_clip(const std::filesystem::path& path, const std::vector<Image>& pictures,
                       const std::optional<DisplayTransform>& transform);

} // namespace vantelle::testing_support
