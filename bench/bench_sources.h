#pragma once

#include "frames/source_frame.h"

#include <filesystem>

namespace vantelle::bench {

constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;
constexpr int FRAME_COUNT = 500;

// 500 opaque 1920 x 1080 frames like a decoded video: a gradient with a moving square.
const FrameList& video_like_frames();

// 500 1920 x 1080 frames like a decoded sprite GIF: a 480 x 480 figure on transparency.
const FrameList& sprite_frames();

// A 500-frame 1920 x 1080 GIF written once to the temporary folder: one full first image, then
// a 320 x 240 patch per frame, as animation tools store them.
const std::filesystem::path& big_gif();

} // namespace vantelle::bench
