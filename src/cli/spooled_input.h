#pragma once

#include "platform/standard_input.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>

namespace vantelle {

// The most standard input is taken from a pipe: far beyond any source the loaders keep (500
// video frames), and far below what would fill a disk unnoticed.
inline constexpr std::uintmax_t SPOOLED_INPUT_CAP = std::uintmax_t{2} << 30;

// Room left free in the temporary folder while standard input is spooled there.
inline constexpr std::uintmax_t SPOOLED_INPUT_RESERVE = std::uintmax_t{256} << 20;

// The input "-": what was piped in, written to a file of its own so that the loaders can read it
// by path. The file is "stdin.gif" when its bytes start as a GIF's do, and "stdin" otherwise
// (a video, which FFmpeg knows by its contents), so an export names its files "stdin_...". It
// lies in a fresh folder under the system's temporary folder; file and folder are removed when
// the object dies, when spooling fails, and on a signal that ends the process meanwhile.
class SpooledInput {
public:
    // Reads `in` to its end. Throws Error when it is empty, holds more than `cap` bytes or more
    // than the temporary folder can spare, or cannot be read or written.
    explicit SpooledInput(std::istream& in, std::uintmax_t cap = SPOOLED_INPUT_CAP);
    ~SpooledInput();
    SpooledInput(const SpooledInput&) = delete;
    SpooledInput& operator=(const SpooledInput&) = delete;

    const std::filesystem::path& path() const { return file_; }

private:
    void remove_files() noexcept;

    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::unique_ptr<RemovedOnSignal> on_signal_;
};

} // namespace vantelle
