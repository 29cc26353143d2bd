#include "frames/picture_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vantelle {
namespace {

TEST(PictureArena, PiecesAreAlignedSeparateAndOutliveTheArena)
{
    // Sizes around a block's edge and one larger than a block.
    const std::size_t sizes[] = {1, 100, 33 << 20, 4096, 31 << 20, 70 << 20, 65};
    std::vector<std::shared_ptr<std::uint8_t>> pieces;
    {
        PictureArena arena;
        for (const std::size_t size : sizes)
            pieces.push_back(arena.allocate(size));
    }
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        std::uint8_t* piece = pieces[i].get();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(piece) % 64, 0u) << "piece " << i;
        spans.emplace_back(reinterpret_cast<std::uintptr_t>(piece),
                           reinterpret_cast<std::uintptr_t>(piece) + sizes[i]);
        // Still writable at both ends once the arena is gone.
        piece[0] = piece[sizes[i] - 1] = std::uint8_t(i);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first) << "pieces overlap";
}

} // namespace
} // namespace vantelle
