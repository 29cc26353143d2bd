#include "fuzz_input_file.h"

#include "base/error.h"
#include "frames/frame_memory.h"
#include "frames/keeping_sink.h"
#include "frames/passing_sink.h"
#include "frames/rgba_cache.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace vantelle::fuzzing {
namespace {

// 64 MiB holds a few frames of any size a seed has, and far less than the fuzzer's memory limit.
constexpr std::size_t FUZZ_FRAME_BUDGET = std::size_t(64) << 20;

struct InputFile {
    std::filesystem::path path;
    InputFile()
    {
        // One name per process, so parallel fuzzers never share a file. No extension: the
        // loaders must recognise the content by itself.
        std::random_device random;
        path = std::filesystem::temp_directory_path() /
               ("vantelle-fuzz-" + std::to_string(random()) + std::to_string(random()));
    }
    ~InputFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

} // namespace

const std::filesystem::path& write_fuzz_input(const std::uint8_t* data, std::size_t size)
{
    static InputFile file;
    std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "could not write the fuzz input to %s\n", file.path.c_str());
        std::abort();
    }
    return file.path;
}

namespace {

bool read_every_pixel(const SourceFrame&, const Image& picture, int)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < picture.byte_size(); ++i)
        sum += picture.data()[i];
    // Stored where the compiler cannot drop it, so the reads stay.
    volatile unsigned kept = sum;
    static_cast<void>(kept);
    return true;
}

} // namespace

void decode_both_ways(const std::uint8_t* data, std::size_t size, const Decode& decode)
{
    const std::filesystem::path& path = write_fuzz_input(data, size);
    const FrameBudget budget{FUZZ_FRAME_BUDGET};
    {
        FrameList frames;
        KeepingSink sink(path, frames, TaskToken::unattended(), budget, RgbaCache::make());
        try {
            decode(path, sink);
        } catch (const Error&) {
        }
    }
    FrameList passed;
    PassingSink sink(path, passed, read_every_pixel, TaskToken::unattended(), budget);
    try {
        decode(path, sink);
    } catch (const Error&) {
    }
}

} // namespace vantelle::fuzzing
