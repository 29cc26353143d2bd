#pragma once

#include <cstdint>
#include <map>

namespace vantelle {

// Sampling at a constant rate shows a picture only where the next picture, in time order, falls
// in a later tick: a picture followed within its own tick is replaced before any tick shows it.
// From the timestamps of the packets read so far this tells which pictures are surely replaced,
// so the decoder may skip them where no other picture depends on them. It only ever errs
// towards decoding: a tick it has forgotten or not yet seen counts as shown.
class UnshownPictures {
public:
    // A packet whose picture shows at `time` (stream units) within sampling tick `tick`.
    void note(std::int64_t tick, std::int64_t time);

    // True when a packet read so far falls in the same tick but later than `time`.
    bool replaced(std::int64_t tick, std::int64_t time) const;

private:
    std::map<std::int64_t, std::int64_t> latest_; // per tick, the latest time read
};

} // namespace vantelle
