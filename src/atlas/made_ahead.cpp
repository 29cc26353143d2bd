/*
 * Keeps cells and encoded atlases made ahead of an export, all behind one mutex, so exporter
 * threads can add and look them up. Lookups match the exact recipe (and, for atlases, frames and
 * grid), so nothing made under other settings is returned.
 */
#include "atlas/made_ahead.h"

namespace vantelle {

void MadeAhead::add_cell(int original_index, const CellRecipe& recipe,
                         std::shared_ptr<const Image> cell)
{
    std::lock_guard lock(mutex_);
    // One cell per frame: a newer cell replaces the older one, whatever its recipe.
    cells_.insert_or_assign(original_index, std::pair(recipe, std::move(cell)));
}

std::shared_ptr<const Image> MadeAhead::find_cell(int original_index,
                                                  const CellRecipe& recipe) const
{
    std::lock_guard lock(mutex_);
    const auto found = cells_.find(original_index);
    // A cell made by another recipe is not returned, so its frame is made again.
    if (found == cells_.end() || !(found->second.first == recipe))
        return nullptr;
    return found->second.second;
}

void MadeAhead::add_atlas(EncodedAtlas atlas)
{
    std::lock_guard lock(mutex_);
    atlases_.push_back(std::move(atlas));
}

const std::string* MadeAhead::find_atlas(const std::vector<int>& frames, const AtlasGrid& grid,
                                         const CellRecipe& recipe) const
{
    std::lock_guard lock(mutex_);
    // Linear scan in order of adding; with duplicates the earliest added atlas wins.
    for (const EncodedAtlas& atlas : atlases_)
        if (atlas.frames == frames && atlas.grid == grid && atlas.recipe == recipe)
            return &atlas.png;
    return nullptr;
}

} // namespace vantelle
