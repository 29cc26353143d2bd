#pragma once

#include "base/idle_pool.h"

#include <memory>

namespace vantelle {

// What one resize leaves for the next of the same sizes: the weights of the last few axes
// resampled (the frames of an export or of a playing preview share their sizes, and the
// kernel's sines are a good part of a small cell) and a small buffer of filtered rows (fresh
// pages cost more than the filtering of a small cell). Its owner (an export, a window's preview)
// passes it to every resize it makes; a resize with it gives the bytes one without it gives.
// One resize at a time may use it: work on several threads borrows from a ResampleScratchPool.
class ResampleScratch {
public:
    ResampleScratch();
    ~ResampleScratch();
    ResampleScratch(const ResampleScratch&) = delete;
    ResampleScratch& operator=(const ResampleScratch&) = delete;

    struct State; // the resizer's own
    State& state() { return *state_; }

private:
    std::unique_ptr<State> state_;
};

// Scratches for resizes running on several threads at once, one lent to each.
using ResampleScratchPool = IdlePool<ResampleScratch>;

} // namespace vantelle
