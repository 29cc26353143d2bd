/*
 * Works out the bytes a source's decoded frames may take, and refuses with one shared message a
 * frame that would go past that figure.
 */
#include "frames/frame_memory.h"

#include "base/error.h"
#include "base/path_text.h"
#include "platform/system_memory.h"

#include <limits>
#include <string>

namespace vantelle {
namespace {

std::size_t default_budget()
{
    const std::uint64_t budget = available_memory_bytes();
    // A machine figure of 0 is read as no limit, and larger figures are clamped to what size_t
    // holds.
    if (budget == 0)
        return std::numeric_limits<std::size_t>::max();
    return budget > std::numeric_limits<std::size_t>::max()
               ? std::numeric_limits<std::size_t>::max()
               : static_cast<std::size_t>(budget);
}

[[noreturn]] void refuse_frame(const std::filesystem::path& path, Size size,
                               std::size_t frames_held, std::size_t budget)
{
    // frames_held + 1 is the refused frame's 1-based number, and the budget is shown in whole MiB,
    // rounded down.
    throw Error("Not enough memory to hold the decoded frames of " + path_to_utf8(path.filename()) +
                ": frame " + std::to_string(frames_held + 1) + " of " + std::to_string(size.width) +
                " x " + std::to_string(size.height) + " pixels would exceed the " +
                std::to_string(budget >> 20) + " MiB this machine can spare.");
}

} // namespace

std::size_t FrameBudget::bytes() const { return set_bytes != 0 ? set_bytes : default_budget(); }

void check_frame_memory(const FrameBudget& budget, const std::filesystem::path& path, Size size,
                        std::size_t frames_held)
{
    const std::size_t per_frame = rgba_byte_count(size.width, size.height);
    const std::size_t bytes = budget.bytes();
    const std::size_t counted = budget.counts_what_is_held() ? frames_held : 0;
    // Dividing instead of multiplying cannot overflow. With a 100 MiB budget and 4 MiB frames, the
    // 25th frame fits and the 26th is refused. An empty size always passes.
    if (per_frame == 0 || counted < bytes / per_frame)
        return;
    refuse_frame(path, size, frames_held, bytes);
}

void check_held_frame_memory(const FrameBudget& budget, const std::filesystem::path& path,
                             Size size, std::size_t frames_held, std::size_t bytes_held,
                             std::size_t next_bytes)
{
    const std::size_t bytes = budget.bytes();
    const std::size_t counted = budget.counts_what_is_held() ? bytes_held : 0;
    // The first test keeps the subtraction from wrapping: with a budget of 100 bytes and 90 held,
    // 10 more fit and 11 do not.
    if (counted <= bytes && next_bytes <= bytes - counted)
        return;
    refuse_frame(path, size, frames_held, bytes);
}

} // namespace vantelle
