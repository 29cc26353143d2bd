#include "platform/page_blocks.h"

#include <cstdint>
#include <new>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif defined(__linux__)
#include <sys/mman.h>
#endif

namespace vantelle {
namespace {

std::size_t whole_blocks(std::size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - PAGE_BLOCK_ALIGNMENT * 2)
        throw std::bad_alloc();
    return (bytes + PAGE_BLOCK_ALIGNMENT - 1) / PAGE_BLOCK_ALIGNMENT * PAGE_BLOCK_ALIGNMENT;
}

} // namespace

#if defined(_WIN32)

// Large pages on Windows need a privilege users seldom have; committed pages are what a
// process gets there.
void* allocate_page_block(std::size_t bytes)
{
    void* block =
        VirtualAlloc(nullptr, whole_blocks(bytes), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void free_page_block(void* block, std::size_t /*bytes*/) noexcept
{
    VirtualFree(block, 0, MEM_RELEASE);
}

#elif defined(__linux__)

// Transparent huge pages are often given only to memory that asks for them (the "madvise"
// setting), and only in 2 MiB-aligned stretches, so the mapping is made larger and trimmed to
// an aligned start.
void* allocate_page_block(std::size_t requested)
{
    const std::size_t bytes = whole_blocks(requested);
    const std::size_t mapped = bytes + PAGE_BLOCK_ALIGNMENT;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + PAGE_BLOCK_ALIGNMENT - 1) & ~(PAGE_BLOCK_ALIGNMENT - 1);
    const std::size_t before = aligned - start;
    if (before > 0)
        munmap(raw, before);
    if (mapped - before > bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), mapped - before - bytes);
    void* block = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(block, bytes, MADV_HUGEPAGE); // a hint: without large pages the block still works
#endif
    return block;
}

void free_page_block(void* block, std::size_t bytes) noexcept
{
    munmap(block, whole_blocks(bytes));
}

#else

void* allocate_page_block(std::size_t bytes)
{
    return ::operator new(whole_blocks(bytes), std::align_val_t(PAGE_BLOCK_ALIGNMENT));
}

void free_page_block(void* block, std::size_t /*bytes*/) noexcept
{
    ::operator delete(block, std::align_val_t(PAGE_BLOCK_ALIGNMENT));
}

#endif

} // namespace vantelle
