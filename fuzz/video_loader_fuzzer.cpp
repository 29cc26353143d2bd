// Feeds arbitrary bytes to the video loader. Any input may be refused with an Error; anything else
// (a crash, a sanitizer report, a leak, another exception) is a fault.
#include "fuzz_input_file.h"

#include "sources/video_loader.h"

#include <cstddef>
#include <cstdint>

namespace {

// A few frames reach every step of sampling, conversion and turning; more only cost time.
constexpr int FUZZ_MAX_FRAMES = 12;
constexpr double FUZZ_RATE = 10.0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vantelle::fuzzing::decode_both_ways(
        data, size, [](const std::filesystem::path& path, vantelle::FrameSink& sink) {
            vantelle::decode_video(path, FUZZ_RATE, 100, FUZZ_MAX_FRAMES, sink);
        });
    return 0;
}
