#pragma once

#include "atlas/atlas_grid.h"
#include "imaging/image.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vantelle {

// An atlas encoded before its export: the frames it shows, in order (by their place in the
// decoded sequence), its grid and recipe, and the PNG file's bytes.
struct EncodedAtlas {
    std::vector<int> frames;
    AtlasGrid grid;
    CellRecipe recipe;
    std::string png;
};

// What was made for one export of one load ahead of the export, while the pictures were at hand:
// frames' cells, by each frame's place in the decoded sequence (original_index), and whole
// atlases. Safe to use from several threads.
class MadeAhead {
public:
    void add_cell(int original_index, const CellRecipe& recipe, std::shared_ptr<const Image> cell);
    // The cell made for that frame by exactly this recipe, or null.
    std::shared_ptr<const Image> find_cell(int original_index, const CellRecipe& recipe) const;

    void add_atlas(EncodedAtlas atlas);
    // The PNG bytes of the atlas made of exactly these frames, grid and recipe, or null; they stay
    // where they are for as long as this object lives.
    const std::string* find_atlas(const std::vector<int>& frames, const AtlasGrid& grid,
                                  const CellRecipe& recipe) const;

private:
    mutable std::mutex mutex_;
    std::map<int, std::pair<CellRecipe, std::shared_ptr<const Image>>> cells_;
    std::deque<EncodedAtlas> atlases_; // a deque: adding one never moves the others
};

} // namespace vantelle
