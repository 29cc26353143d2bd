#pragma once

#include "frames/frame_image.h"
#include "frames/picture_arena.h"
#include "frames/rgba_cache.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vantelle {

// Turns a source's composed pictures, one after another, into frame images held in the least
// memory they fit: one byte a pixel indexing a palette of its own when a picture has at most 256
// distinct RGBA values (a GIF's composed frames nearly always do, transparency included), RGBA
// otherwise. The indices of one source's pictures share its memory blocks.
class FrameCompactor {
public:
    // Frames made keep the RGBA pictures made from them in `cache` (none: made for each read).
    explicit FrameCompactor(std::shared_ptr<RgbaCache> cache = nullptr) : cache_(std::move(cache))
    {
    }

    // `canvas` as a frame image; when `previous` holds the same picture, the two share it.
    FrameImage compact(const Image& canvas, const FrameImage* previous);

private:
    std::shared_ptr<RgbaCache> cache_;
    PictureArena arena_;
    std::vector<std::uint8_t> indices_; // reused from picture to picture
    std::vector<std::uint32_t> palette_;
};

} // namespace vantelle
