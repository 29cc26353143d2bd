#include "sources/picture_arena.h"

#include "platform/page_blocks.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VANTELLE_SEPARATE_PICTURES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTELLE_SEPARATE_PICTURES 1
#endif
#endif

namespace vantelle {
namespace {

constexpr std::size_t PICTURE_ALIGNMENT = 64;
// Large enough that a block holds several full-HD pictures, small enough that what the last
// block leaves unused hardly counts.
constexpr std::size_t BLOCK_BYTES = std::size_t(32) << 20;

} // namespace

std::shared_ptr<std::uint8_t> PictureArena::allocate(std::size_t bytes)
{
    bytes = std::max<std::size_t>(bytes, 1);
    if (bytes > SIZE_MAX / 2)
        throw std::bad_alloc();
#if defined(VANTELLE_SEPARATE_PICTURES)
    // Under the address sanitizer each picture is its own allocation, so a read past its end
    // is caught instead of landing on the next picture.
    return std::shared_ptr<std::uint8_t>(
        static_cast<std::uint8_t*>(::operator new(bytes, std::align_val_t(PICTURE_ALIGNMENT))),
        [](std::uint8_t* p) { ::operator delete(p, std::align_val_t(PICTURE_ALIGNMENT)); });
#else
    const std::size_t rounded =
        (bytes + PICTURE_ALIGNMENT - 1) / PICTURE_ALIGNMENT * PICTURE_ALIGNMENT;
    if (!block_ || block_size_ - used_ < rounded) {
        const std::size_t size = std::max(BLOCK_BYTES, rounded);
        auto* memory = static_cast<std::uint8_t*>(allocate_page_block(size));
        block_ = std::shared_ptr<std::uint8_t>(
            memory, [size](std::uint8_t* p) { free_page_block(p, size); });
        block_size_ = size;
        used_ = 0;
    }
    std::shared_ptr<std::uint8_t> piece(block_, block_.get() + used_);
    used_ += rounded;
    return piece;
#endif
}

} // namespace vantelle
