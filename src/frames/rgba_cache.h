#pragma once

#include "frames/frame_image.h"

#include <cstddef>
#include <cstdint>

namespace vantelle {

// The RGBA pictures made from compactly held frames, kept while they fit in a byte budget and
// dropped least recently used first; the few most recent stay whatever their size. A picture
// nobody reads any more leaves its buffer for the next picture of its size, since fresh memory
// is slow to fault in. Safe to use from several threads at once.
namespace rgba_cache {

// A key no other frame image has had.
std::uint64_t new_key();

// The RGBA picture of `held` (of `size`) filed under `key`, made when not at hand and then kept
// for the next read when `keep`.
RgbaPixels get(std::uint64_t key, Size size, const HeldPicture& held, bool keep);

// The frame image behind `key` is gone: its picture can go and its buffer be reused.
void forget(std::uint64_t key);

// Bytes the kept pictures may take (64 MiB unless set); setting 0 goes back to that.
void set_budget(std::size_t bytes);
std::size_t budget();
// Bytes of the kept pictures and of buffers waiting for reuse.
std::size_t bytes_held();

// Frees the buffers waiting for reuse, for when a source is dropped.
void release_spare_buffers();

} // namespace rgba_cache
} // namespace vantelle
