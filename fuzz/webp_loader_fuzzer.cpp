// Feeds arbitrary bytes to the WebP loader. Any input may be refused with an Error; anything else
// (a crash, a sanitizer report, a leak, another exception) is a fault.
#include "fuzz_input_file.h"

#include "base/error.h"
#include "sources/webp_loader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vantelle::fuzzing::limit_frame_memory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto& path = vantelle::fuzzing::write_fuzz_input(data, size);
    vantelle::FrameList frames;
    try {
        vantelle::decode_webp(path, frames);
    } catch (const vantelle::Error&) {
    }
    // The decode that hands each picture over instead of keeping it: every pixel it hands over
    // must be readable.
    vantelle::FrameList passed;
    try {
        vantelle::decode_webp_passing(path, passed, vantelle::fuzzing::read_every_pixel);
    } catch (const vantelle::Error&) {
    }
    return 0;
}
