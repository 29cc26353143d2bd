#pragma once

#include "imaging/image.h"
#include "selection/crop_box.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vantelle {

// How prepare_frame makes one frame's cell: the cell's size and the boxes it cuts the frame to.
struct CellRecipe {
    int cell_w = 1;
    int cell_h = 1;
    std::optional<CropBox> crop_box;
    std::optional<Box> motion;
    friend bool operator==(const CellRecipe&, const CellRecipe&) = default;
};

// Cells made before their atlas, while the frames' pictures were at hand, by each frame's place
// in the decoded sequence (original_index) of one load. Safe to use from several threads.
class PreparedCells {
public:
    void add(int original_index, const CellRecipe& recipe, std::shared_ptr<const Image> cell)
    {
        std::lock_guard lock(mutex_);
        cells_.insert_or_assign(original_index, std::pair(recipe, std::move(cell)));
    }

    // The cell made for that frame by exactly this recipe, or null.
    std::shared_ptr<const Image> find(int original_index, const CellRecipe& recipe) const
    {
        std::lock_guard lock(mutex_);
        const auto found = cells_.find(original_index);
        if (found == cells_.end() || !(found->second.first == recipe))
            return nullptr;
        return found->second.second;
    }

private:
    mutable std::mutex mutex_;
    std::map<int, std::pair<CellRecipe, std::shared_ptr<const Image>>> cells_;
};

} // namespace vantelle
