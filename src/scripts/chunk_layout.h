#pragma once

namespace vantelle {

// What the scripts need to know of one exported atlas: its grid and how many frames it holds
// (frames fill the first `count` cells, row by row).
struct ChunkLayout {
    int cols = 1;
    int rows = 1;
    int count = 1;
    friend bool operator==(const ChunkLayout&, const ChunkLayout&) = default;
};

} // namespace vantelle
