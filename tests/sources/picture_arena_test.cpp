#include "sources/picture_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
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
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            pieces.push_back(arena.allocate(sizes[i]));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pieces.back().get()) % 64, 0u);
            // Every byte is written: a piece that overlapped another would spoil its pattern.
            std::memset(pieces.back().get(), int(i + 1), sizes[i]);
        }
    }
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(testing::Message() << "piece " << i);
        const std::uint8_t* piece = pieces[i].get();
        EXPECT_EQ(piece[0], i + 1);
        EXPECT_EQ(piece[sizes[i] - 1], i + 1);
        EXPECT_EQ(piece[sizes[i] / 2], i + 1);
    }
}

} // namespace
} // namespace vantelle
