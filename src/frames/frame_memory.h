#pragma once

#include "imaging/image.h"

#include <cstddef>
#include <filesystem>

namespace vantelle {

// Bytes one pixel of a held GIF frame is counted at: one palette index, the form nearly every
// composed frame takes. The check made before decoding (sources/source_memory.h) multiplies the
// frames and pixels a header declares by it; a video's figure follows its stream's picture
// format (its planes where they are kept, RGBA otherwise).
inline constexpr double GIF_HELD_BYTES_PER_PIXEL = 1;

// Bytes of decoded frames one source may take: a figure set by whoever holds the source (tests
// set a small one to reach the limit cheaply), or else the memory available at the moment of
// asking. Against the machine's figure only the next frame has to fit, since frames already held
// no longer count as available; a set figure covers everything the source holds.
struct FrameBudget {
    std::size_t set_bytes = 0; // 0: the machine's own figure
    std::size_t bytes() const;
    bool counts_what_is_held() const { return set_bytes != 0; }
};

// Throws Error when holding one more decoded frame of `size`, on top of the `frames_held` of the
// same size already decoded from `path`, would take more than `budget`. Decoders call it before
// they allocate a frame, so a huge source fails with a message instead of having the process
// killed.
void check_frame_memory(const FrameBudget& budget, const std::filesystem::path& path, Size size,
                        std::size_t frames_held);

// The same for frames held in compact forms of their own sizes: `next_bytes` more on top of the
// `bytes_held` by the `frames_held` frames already decoded. Repeats that share a picture cost
// nothing and need no check.
void check_held_frame_memory(const FrameBudget& budget, const std::filesystem::path& path,
                             Size size, std::size_t frames_held, std::size_t bytes_held,
                             std::size_t next_bytes);

} // namespace vantelle
