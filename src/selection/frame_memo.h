#pragma once

#include "frames/source_frame.h"
#include "imaging/image.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

namespace vantelle {

// Remembers a value computed from one frame's pixels inside one box, so that refreshes which
// ask again with unchanged frames and crop box skip the pixel work. Frames are immutable once
// decoded, so a result stays right for as long as its frame lives; entries are keyed by the
// frame's identity (never a reused address) and forgotten once the frame is gone. Only the most
// recent box is kept: a crop drag asks with a new box at every step. Safe to use from several
// threads at once.
template <class Value> class FrameMemo {
public:
    template <class Compute> Value get(const FramePtr& frame, const Box& box, Compute&& compute)
    {
        {
            std::lock_guard lock(mutex_);
            if (box_ != box) {
                entries_.clear();
                box_ = box;
            }
            const auto found = entries_.find(frame);
            if (found != entries_.end())
                return found->second;
        }
        Value value = compute();
        std::lock_guard lock(mutex_);
        if (box_ == box) {
            forget_dead_frames();
            entries_.emplace(frame, value);
        }
        return value;
    }

private:
    void forget_dead_frames()
    {
        if (entries_.size() < next_sweep_)
            return;
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->first.expired() ? entries_.erase(it) : std::next(it);
        next_sweep_ = entries_.size() * 2 + 64;
    }

    std::mutex mutex_;
    std::optional<Box> box_;
    std::map<std::weak_ptr<const SourceFrame>, Value, std::owner_less<>> entries_;
    std::size_t next_sweep_ = 64;
};

} // namespace vantelle
