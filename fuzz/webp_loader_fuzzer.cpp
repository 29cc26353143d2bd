// Feeds arbitrary bytes to the WebP loader. Any input may be refused with an Error; anything else
// (a crash, a sanitizer report, a leak, another exception) is a fault.
#include "fuzz_input_file.h"

#include "sources/webp_loader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vantelle::fuzzing::decode_both_ways(
        data, size, [](const std::filesystem::path& path, vantelle::FrameSink& sink) {
            vantelle::decode_webp(path, sink);
        });
    return 0;
}
