#include "sources/source_memory.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/path_text.h"
#include "frames/frame_memory.h"

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

namespace vantelle {
namespace {

// Reads a GIF's block structure: the header, then extensions and images up to the trailer.
class GifBlockWalker {
public:
    explicit GifBlockWalker(std::span<const std::uint8_t> file) : file_(file) {}

    // The logical screen, or none when the bytes are not a GIF.
    std::optional<Size> read_screen()
    {
        if (file_.size() < 13 || file_[0] != 'G' || file_[1] != 'I' || file_[2] != 'F')
            return std::nullopt;
        const Size screen{word(6), word(8)};
        at_ = 13 + colour_table_bytes(file_[10]);
        return screen;
    }

    std::uint64_t count_images()
    {
        std::uint64_t images = 0;
        while (at_ < file_.size()) {
            const std::uint8_t record = file_[at_];
            if (record == 0x21) {
                at_ += 2; // introducer and label
                if (!skip_sub_blocks())
                    break;
            } else if (record == 0x2c) {
                if (file_.size() - at_ < 10)
                    break;
                const std::size_t flags = file_[at_ + 9];
                at_ += 10 + colour_table_bytes(flags) + 1; // descriptor, table, LZW code size
                ++images;
                if (!skip_sub_blocks())
                    break;
            } else if (record == 0x00) {
                ++at_; // a stray zero between blocks, which the decoder skips too
            } else {
                break; // the trailer, or damage the decoder will name
            }
        }
        return images;
    }

private:
    int word(std::size_t i) const { return file_[i] | (file_[i + 1] << 8); }

    static std::size_t colour_table_bytes(std::uint8_t flags)
    {
        return (flags & 0x80) ? 3 * (std::size_t{2} << (flags & 7)) : 0;
    }

    // Steps over length-prefixed sub-blocks up to their zero terminator; false when the file
    // ends first.
    bool skip_sub_blocks()
    {
        while (at_ < file_.size()) {
            const std::size_t length = file_[at_++];
            if (length == 0)
                return true;
            at_ += length;
        }
        return false;
    }

    std::span<const std::uint8_t> file_;
    std::size_t at_ = 0;
};

MemoryNeed frames_need(Size size, std::uint64_t frames, double bytes_per_pixel)
{
    const double pixels = static_cast<double>(size.width) * static_cast<double>(size.height);
    return {frames, size, static_cast<double>(frames) * pixels * bytes_per_pixel};
}

// "512 bytes", "12.5 KiB", "640 MiB", "6.3 GiB": enough digits to compare two figures.
std::string memory_text(double bytes)
{
    char text[32];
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
    GifBlockWalker walker(file);
    const std::optional<Size> screen = walker.read_screen();
    if (!screen)
        return {};
    MemoryNeed need = frames_need(*screen, walker.count_images(), GIF_HELD_BYTES_PER_PIXEL);
    // The frames are composed on one RGBA picture of the screen's size.
    need.bytes += static_cast<double>(rgba_byte_count(screen->width, screen->height));
    return need;
}

MemoryNeed whole_file_memory_need(const std::filesystem::path& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return {0, {}, error ? 0.0 : static_cast<double>(size)};
}

MemoryNeed video_memory_need(Size shown, std::uint64_t frames, double bytes_per_pixel)
{
    return frames_need(shown, frames, bytes_per_pixel);
}

void check_frame_pixels(const std::filesystem::path& path, const char* format,
                        const MemoryNeed& need)
{
    const double pixels = static_cast<double>(need.frames) *
                          static_cast<double>(need.frame_size.width) *
                          static_cast<double>(need.frame_size.height);
    if (pixels <= static_cast<double>(MAX_ANIMATION_FRAME_PIXELS))
        return;
    const auto millions = [](double count) {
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

void check_source_memory(const std::filesystem::path& path, const MemoryNeed& need)
{
    const double available = static_cast<double>(frame_memory_budget());
    if (need.bytes <= available)
        return;
    const std::string name = path_to_utf8(path.filename());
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
