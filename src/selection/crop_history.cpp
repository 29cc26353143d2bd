/*
 * Keeps before-and-after steps with a count done_ that splits them into done and undone. Undo
 * moves the count back and returns that step's before box; redo returns its after box and moves
 * forward.
 */
#include "selection/crop_history.h"

namespace vantelle {

void CropHistory::record(const CropBox& before, const CropBox& after)
{
    if (before == after)
        return;
    steps_.resize(done_);
    steps_.push_back({before, after});
    done_ = steps_.size();
}

std::optional<CropBox> CropHistory::undo()
{
    if (!can_undo())
        return std::nullopt;
    return steps_[--done_].before;
}

std::optional<CropBox> CropHistory::redo()
{
    if (!can_redo())
        return std::nullopt;
    return steps_[done_++].after;
}

void CropHistory::clear()
{
    steps_.clear();
    done_ = 0;
}

} // namespace vantelle
