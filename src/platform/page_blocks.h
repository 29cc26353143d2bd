#pragma once

#include <cstddef>

namespace vantelle {

// Large blocks of memory taken straight from the system, for pictures held by the hundred.
// Each fresh page costs a fault when first written, and on some machines that cost dominates
// holding a source; where the system offers large pages, a block asks for them, so one fault
// brings in 2 MiB instead of 4 KiB. The memory is uninitialised: callers write what they read.
//
// Sizes are rounded up to PAGE_BLOCK_ALIGNMENT, and on Linux, where large pages need it, blocks
// start at a multiple of it; elsewhere at a multiple of the system's page size at least. Throws
// std::bad_alloc when the system refuses.
inline constexpr std::size_t PAGE_BLOCK_ALIGNMENT = std::size_t(2) << 20;
void* allocate_page_block(std::size_t bytes);
// `bytes` is the size given to allocate_page_block.
void free_page_block(void* block, std::size_t bytes) noexcept;

} // namespace vantelle
