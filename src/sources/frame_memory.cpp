/*
 * Limits how many decoded frames of one source may be held, using the machine's available memory
 * or a budget set in its place. The override is atomic, so it can be set while decoders on other
 * threads read it.
 */
#include "sources/frame_memory.h"

#include "base/error.h"
#include "base/path_text.h"
#include "platform/system_memory.h"

#include <atomic>
#include <limits>
#include <string>

namespace vantelle {
namespace {

std::size_t default_budget()
{
    // A result of 0 is taken as unknown, which means no limit. On a 32-bit build, a larger figure
    // is clamped to the size_t maximum.
    const std::uint64_t budget = available_memory_bytes();
    if (budget == 0)
        return std::numeric_limits<std::size_t>::max();
    return budget > std::numeric_limits<std::size_t>::max()
               ? std::numeric_limits<std::size_t>::max()
               : static_cast<std::size_t>(budget);
}

// A budget set in place of the machine's own; 0 while none is set.
std::atomic<std::size_t> budget_override{0};

} // namespace

std::size_t frame_memory_budget()
{
    const std::size_t set = budget_override.load();
    return set != 0 ? set : default_budget();
}

void set_frame_memory_budget(std::size_t bytes) { budget_override.store(bytes); }

void check_frame_memory(const std::filesystem::path& path, Size size, std::size_t frames_held)
{
    const std::size_t per_frame = rgba_byte_count(size.width, size.height);
    const std::size_t budget = frame_memory_budget();
    // The machine's own figure already leaves out the frames held.
    const std::size_t counted = budget_override.load() != 0 ? frames_held : 0;
    // Dividing avoids the overflow that multiplying could cause. With a 100 MiB budget and 4 MiB
    // frames, up to 25 frames may be held under an override, and the 26th throws. Without an
    // override, counted is 0, so only a single frame larger than the whole budget fails. A
    // zero-sized frame never fails.
    if (per_frame == 0 || counted < budget / per_frame)
        return;
    // The frame number counts from 1. budget >> 20 gives MiB rounded down.
    throw Error("Not enough memory to hold the decoded frames of " + path_to_utf8(path.filename()) +
                ": frame " + std::to_string(frames_held + 1) + " of " + std::to_string(size.width) +
                " x " + std::to_string(size.height) + " pixels would exceed the " +
                std::to_string(budget >> 20) + " MiB this machine can spare.");
}

} // namespace vantelle
