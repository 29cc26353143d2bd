/*
 * Estimates the memory a source's decoded frames will take and turns estimates over a limit into
 * Errors for the user. The need functions build a MemoryNeed as frames × width × height × bytes
 * per pixel in double. gif_memory_need gets its image count by walking the file's blocks.
 * check_frame_pixels applies the fixed pixel cap. check_source_memory compares the estimate with
 * the budget and formats the figures with memory_text.
 */
#include "sources/source_memory.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/path_text.h"
#include "frames/frame_memory.h"
#include "sources/gif_block_reader.h"

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

namespace vantelle {
namespace {

MemoryNeed frames_need(Size size, std::uint64_t frames, double bytes_per_pixel)
{
    // Doubles, so header values as large as 65535 × 65535 across many frames cannot overflow.
    const double pixels = static_cast<double>(size.width) * static_cast<double>(size.height);
    return {frames, size, static_cast<double>(frames) * pixels * bytes_per_pixel};
}

// "512 bytes", "12.5 KiB", "640 MiB", "6.3 GiB": enough digits to compare two figures.
std::string memory_text(double bytes)
{
    char text[32];
    // Example: 1536 bytes gives "1.5 KiB" and 700 × 1024 × 1024 gives "700 MiB"; MiB has no
    // decimal.
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%.0f bytes", bytes);
    else if (bytes < 1024.0 * 1024)
        std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024);
    else if (bytes < 1024.0 * 1024 * 1024)
        std::snprintf(text, sizeof text, "%.0f MiB", bytes / (1024.0 * 1024));
    else
        std::snprintf(text, sizeof text, "%.1f GiB", bytes / (1024.0 * 1024 * 1024));
    return text;
}

} // namespace

MemoryNeed gif_memory_need(std::span<const std::uint8_t> file)
{
    // The same reader the decoder walks the file with; its faults end the count, and the decoder
    // reports them.
    GifBlockReader reader(file);
    Size screen;
    try {
        screen = reader.read_screen();
    } catch (const Error&) {
        // An unreadable screen gives an empty need (no frames, no bytes), which passes every check
        // and leaves the error to the decoder.
        return {};
    }
    try {
        // A fault in the table or the images stops the count but keeps the images counted so far.
        reader.read_global_table();
        while (reader.next_image()) {
        }
    } catch (const Error&) {
    }
    // An image counts from its descriptor on, even when its data is cut short.
    const auto images = static_cast<std::uint64_t>(reader.images_begun());
    MemoryNeed need = frames_need(screen, images, GIF_HELD_BYTES_PER_PIXEL);
    // The frames are composed on one RGBA picture of the screen's size.
    need.bytes += static_cast<double>(rgba_byte_count(screen.width, screen.height));
    return need;
}

MemoryNeed whole_file_memory_need(const std::filesystem::path& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // An unreadable size counts as no bytes; the read that follows reports the failure.
    return {0, {}, error ? 0.0 : static_cast<double>(size)};
}

MemoryNeed video_memory_need(Size shown, std::uint64_t frames, double bytes_per_pixel)
{
    return frames_need(shown, frames, bytes_per_pixel);
}

void check_frame_pixels(const std::filesystem::path& path, const char* format,
                        const MemoryNeed& need)
{
    // Computed in double and checked whatever the budget is.
    const double pixels = static_cast<double>(need.frames) *
                          static_cast<double>(need.frame_size.width) *
                          static_cast<double>(need.frame_size.height);
    if (pixels <= static_cast<double>(MAX_ANIMATION_FRAME_PIXELS))
        return;
    const auto millions = [](double count) {
        // Truncates to whole millions: 2.9 million shows as "2 million".
        return std::to_string(static_cast<long long>(count / 1e6)) + " million";
    };
    throw Error("The " + std::string(format) + "'s " + std::to_string(need.frames) + " frames of " +
                std::to_string(need.frame_size.width) + " x " +
                std::to_string(need.frame_size.height) + " pixels hold " + millions(pixels) +
                " pixels in all, more than the " +
                millions(static_cast<double>(MAX_ANIMATION_FRAME_PIXELS)) +
                " that can be loaded (every frame takes the whole picture area, however small "
                "its image): " +
                path_to_utf8(path.filename()));
}

MemoryNeed canvas_memory_need(Size canvas, std::uint64_t frames, double bytes_per_pixel)
{
    return frames_need(canvas, frames, bytes_per_pixel);
}

void check_source_memory(const FrameBudget& budget, const std::filesystem::path& path,
                         const MemoryNeed& need)
{
    const double available = static_cast<double>(budget.bytes());
    if (need.bytes <= available)
        return;
    const std::string name = path_to_utf8(path.filename());
    // No frames means only the file itself was counted, so the message speaks of reading the file.
    if (need.frames == 0)
        throw Error("Not enough memory to load " + name + ": reading the file needs about " +
                    memory_text(need.bytes) + ", but only " + memory_text(available) +
                    " is available.");
    const std::string frames =
        need.frames == 1 ? "its frame of " : "its " + std::to_string(need.frames) + " frames of ";
    throw Error("Not enough memory to load " + name + ": " + frames +
                std::to_string(need.frame_size.width) + " x " +
                std::to_string(need.frame_size.height) + " pixels " +
                (need.frames == 1 ? "needs" : "need") + " about " + memory_text(need.bytes) +
                ", but only " + memory_text(available) + " is available.");
}

} // namespace vantelle
