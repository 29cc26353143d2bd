#pragma once

#include "frames/frame_sink.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace vantelle::fuzzing {

// The loaders read from a path, so each input is written to one file that lives as long as the
// fuzzer process: rewriting the same small file keeps a run fast and leaves nothing behind but
// that file, which is removed at exit.
const std::filesystem::path& write_fuzz_input(const std::uint8_t* data, std::size_t size);

// Writes the input and runs `decode` on it twice: into a sink that keeps every frame, and into
// one that passes each picture on to a reader of every byte, so a sanitizer sees any picture
// shorter than it says. Both keep the frames within a small budget, so a legitimately huge
// declared picture ends in the loader's own clean refusal instead of the fuzzer's memory limit.
// Either may refuse the input with an Error; anything else (a crash, a sanitizer report, a leak,
// another exception) is a fault.
using Decode = std::function<void(const std::filesystem::path& path, FrameSink& sink)>;
void decode_both_ways(const std::uint8_t* data, std::size_t size, const Decode& decode);

} // namespace vantelle::fuzzing
