/*
 * Steps and clamps preview frame indices; each step clamps first, then wraps.
 */
#include "preview/playback.h"

#include <algorithm>

namespace vantelle {

int playback_delay_ms(int duration_ms) { return std::max(20, duration_ms); }

int next_preview_index(int index, int count)
{
    return count > 0 ? (clamped_preview_index(index, count) + 1) % count : 0;
}

int previous_preview_index(int index, int count)
{
    // Adding count before subtracting keeps the operand non-negative, so index 0 of 5 gives 4.
    return count > 0 ? (clamped_preview_index(index, count) + count - 1) % count : 0;
}

int clamped_preview_index(int index, int count)
{
    return count > 0 ? std::clamp(index, 0, count - 1) : 0;
}

} // namespace vantelle
