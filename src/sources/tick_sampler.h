#pragma once

#include <cstdint>

namespace vantelle {

// Samples a stream of pictures at a constant rate the way FFmpeg's fps filter does with its
// defaults: output tick n shows the latest picture whose timestamp, rounded to the nearest tick,
// is at or before n. Ticks start at the first picture's tick and end before the tick its last
// picture ends on, so pictures repeat when the source is slower and are dropped when it is
// faster. Counts ticks only; the reader turns times into ticks and shows the pictures.
class TickSampler {
public:
    // Whether the picture held so far is due at the next tick before a picture of `tick` takes
    // its place. Asked again after each showing, until it says no.
    bool held_due_before(std::int64_t tick) const { return holding_ && tick > next_; }

    // Whether the picture held so far is due at the next tick before the stream's `end_tick`.
    bool held_due_before_end(std::int64_t end_tick) const { return holding_ && next_ < end_tick; }

    // The held picture was shown at the next tick.
    void shown() { ++next_; }

    // A picture of `tick` is held from now on, replacing the one before; the first picture
    // starts the ticks.
    void hold(std::int64_t tick)
    {
        if (!holding_)
            next_ = tick;
        holding_ = true;
    }

    bool holding() const { return holding_; }

    // Whether every tick before `end_tick` was sampled (or there was nothing to sample).
    bool reached(std::int64_t end_tick) const { return !holding_ || next_ >= end_tick; }

private:
    std::int64_t next_ = 0;
    bool holding_ = false;
};

} // namespace vantelle
