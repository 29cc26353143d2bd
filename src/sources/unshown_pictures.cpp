#include "sources/unshown_pictures.h"

#include <algorithm>

namespace vantelle {
namespace {

// Decoders reorder pictures over a few packets only; ticks further back than this from the
// newest are no longer asked about and are forgotten, so a long video takes no more memory.
constexpr std::uint64_t TICKS_REMEMBERED = 256;

} // namespace

void UnshownPictures::note(std::int64_t tick, std::int64_t time)
{
    auto [entry, added] = latest_.try_emplace(tick, time);
    if (!added)
        entry->second = std::max(entry->second, time);
    // Unsigned, so that no timestamp a file may hold overflows the difference.
    const auto newest = static_cast<std::uint64_t>(latest_.rbegin()->first);
    while (newest - static_cast<std::uint64_t>(latest_.begin()->first) > TICKS_REMEMBERED)
        latest_.erase(latest_.begin());
}

bool UnshownPictures::replaced(std::int64_t tick, std::int64_t time) const
{
    const auto entry = latest_.find(tick);
    return entry != latest_.end() && entry->second > time;
}

} // namespace vantelle
