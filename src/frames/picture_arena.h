#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>

namespace vantelle {

// Memory for the pictures one source holds, carved one after another out of large blocks
// (see platform/page_blocks.h): a held frame is written once and kept until the source goes,
// so there is nothing to reuse, and fresh memory is cheapest in large pages. A block goes when
// the last picture carved from it does. Not for use by several threads at once.
class PictureArena {
public:
    PictureArena() = default;
    ~PictureArena();
    PictureArena(const PictureArena&) = delete;
    PictureArena& operator=(const PictureArena&) = delete;

    // `bytes` of uninitialised memory aligned to 64 bytes, valid while the pointer or a copy
    // of it is kept. Throws std::bad_alloc when the system has no more.
    std::shared_ptr<std::uint8_t> allocate(std::size_t bytes);

private:
    std::shared_ptr<std::uint8_t> next_block();

    std::size_t block_bytes_ = 0; // set by the first picture
    std::shared_ptr<std::uint8_t> block_;
    std::future<std::shared_ptr<std::uint8_t>> coming_; // the next block, being brought in
    int blocks_taken_ = 0;
    std::size_t block_size_ = 0;
    std::size_t used_ = 0;
};

} // namespace vantelle
