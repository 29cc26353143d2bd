#pragma once

#include "frames/frame_memory.h"
#include "imaging/image.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace vantelle {

// The decoded frames a source will hold, as its header declares them, and the bytes they take;
// no frames when only the file itself is counted.
struct MemoryNeed {
    std::uint64_t frames = 0;
    Size frame_size;
    double bytes = 0; // a double: a lying header may declare more than 64 bits count
};

// A GIF holds every image composed onto its logical screen, so each takes the whole screen
// however small the image itself is. The images are counted by walking the file's block structure
// without decoding any pixels; the count stops where the structure breaks, which the decoder
// then reports. Bytes that are not a GIF need nothing.
MemoryNeed gif_memory_need(std::span<const std::uint8_t> file);

// A source read whole before decoding (a GIF) first needs room for the file itself: the size of
// the file at `path`, counted as no frames.
MemoryNeed whole_file_memory_need(const std::filesystem::path& path);

// A video holds `frames` pictures of `shown` size (after any turn it is shown with).
MemoryNeed video_memory_need(Size shown, std::uint64_t frames, double bytes_per_pixel);

// Throws Error with the figures when the frames of an animation composed on its whole picture
// area (a GIF, WebP or APNG; `format` names it), as `need` counts them, hold more than
// MAX_ANIMATION_FRAME_PIXELS pixels, whatever the machine could spare: the same for every decode.
void check_frame_pixels(const std::filesystem::path& path, const char* format,
                        const MemoryNeed& need);

// An animation composed on a canvas (WebP, APNG) holds `frames` pictures of the whole canvas.
MemoryNeed canvas_memory_need(Size canvas, std::uint64_t frames, double bytes_per_pixel);

// Throws Error naming what the frames of `path` need and what is available when `need` is more
// than `budget` allows, so a source too large fails before anything is decoded.
void check_source_memory(const FrameBudget& budget, const std::filesystem::path& path,
                         const MemoryNeed& need);

} // namespace vantelle
