#include "frames/picture_arena.h"

#include "platform/page_blocks.h"

#include <algorithm>
#include <new>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#define VANTELLE_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTELLE_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace vantelle {
namespace {

constexpr std::size_t PICTURE_ALIGNMENT = 64;
#if defined(VANTELLE_UNDER_ADDRESS_SANITIZER)
constexpr bool SEPARATE_PICTURES = true;
#else
constexpr bool SEPARATE_PICTURES = false;
#endif
// Large enough that a block holds several full-HD pictures, small enough that what the last
// block leaves unused hardly counts.
constexpr std::size_t BLOCK_BYTES = std::size_t(32) << 20;

std::shared_ptr<std::uint8_t> new_block(std::size_t size)
{
    auto* memory = static_cast<std::uint8_t*>(allocate_page_block(size));
    return std::shared_ptr<std::uint8_t>(memory,
                                         [size](std::uint8_t* p) { free_page_block(p, size); });
}

// A fresh block with every page written once, so the system has cleared and mapped them all.
std::shared_ptr<std::uint8_t> brought_in_block(std::size_t size)
{
    std::shared_ptr<std::uint8_t> block = new_block(size);
    volatile std::uint8_t* bytes = block.get();
    for (std::size_t i = 0; i < size; i += 4096)
        bytes[i] = 0;
    return block;
}

} // namespace

PictureArena::~PictureArena()
{
    if (coming_.valid())
        coming_.wait();
}

std::shared_ptr<std::uint8_t> PictureArena::next_block()
{
    std::shared_ptr<std::uint8_t> block = coming_.valid() ? coming_.get() : new_block(block_bytes_);
    if (++blocks_taken_ >= 2) {
        try {
            coming_ = std::async(std::launch::async, brought_in_block, block_bytes_);
        } catch (const std::system_error&) {
            // No thread to spare: the next block is taken when it is needed.
        }
    }
    return block;
}

std::shared_ptr<std::uint8_t> PictureArena::allocate(std::size_t bytes)
{
    bytes = std::max<std::size_t>(bytes, 1);
    if (bytes > SIZE_MAX / 2)
        throw std::bad_alloc();
    if constexpr (SEPARATE_PICTURES) {
        // Under the address sanitizer each picture is its own allocation, so a read past its
        // end is caught instead of landing on the next picture.
        return std::shared_ptr<std::uint8_t>(
            static_cast<std::uint8_t*>(::operator new(bytes, std::align_val_t(PICTURE_ALIGNMENT))),
            [](std::uint8_t* p) { ::operator delete(p, std::align_val_t(PICTURE_ALIGNMENT)); });
    }
    const std::size_t rounded =
        (bytes + PICTURE_ALIGNMENT - 1) / PICTURE_ALIGNMENT * PICTURE_ALIGNMENT;
    if (!block_ || block_size_ - used_ < rounded) {
        if (block_bytes_ == 0) {
            // A source's pictures nearly always share one size, so a block holds a whole
            // number of them and none of it is brought in only to stay unused.
            block_bytes_ = std::max<std::size_t>(1, BLOCK_BYTES / rounded) * rounded;
        }
        if (rounded > block_bytes_) {
            block_ = new_block(rounded); // a picture larger than a block has one of its own
            block_size_ = rounded;
        } else {
            block_ = next_block();
            block_size_ = block_bytes_;
        }
        used_ = 0;
    }
    std::shared_ptr<std::uint8_t> piece(block_, block_.get() + used_);
    used_ += rounded;
    return piece;
}

} // namespace vantelle
