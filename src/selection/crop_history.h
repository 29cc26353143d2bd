#pragma once

#include "selection/crop_box.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace vantelle {

// The finished changes of the crop box of one source, for stepping back and forth through them:
// one step per drag released or box set, none for a change that leaves the box as it was.
class CropHistory {
public:
    // Records a change from `before` to `after` as the latest step and forgets the steps that
    // were undone before it; records nothing when the two are the same box.
    void record(const CropBox& before, const CropBox& after);
    // The box before the latest step not undone yet, now counted as undone; no value when every
    // step is undone.
    std::optional<CropBox> undo();
    // The box after the earliest step undone, now counted as done again; no value when nothing
    // is undone.
    std::optional<CropBox> redo();
    bool can_undo() const { return done_ > 0; }
    bool can_redo() const { return done_ < steps_.size(); }
    // Forgets every step.
    void clear();

private:
    struct Step {
        CropBox before, after;
    };
    std::vector<Step> steps_;
    // How many of the steps are done; those after them were undone.
    std::size_t done_ = 0;
};

} // namespace vantelle
