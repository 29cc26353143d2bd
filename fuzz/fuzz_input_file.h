#pragma once

#include "frames/source_frame.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace vantelle::fuzzing {

// The loaders read from a path, so each input is written to one file that lives as long as the
// fuzzer process: rewriting the same small file keeps a run fast and leaves nothing behind but
// that file, which is removed at exit.
const std::filesystem::path& write_fuzz_input(const std::uint8_t* data, std::size_t size);

// Keeps every input's decoded frames within a small budget, so a legitimately huge declared
// picture ends in the loader's own clean refusal instead of the fuzzer's memory limit.
void limit_frame_memory();

// A picture visitor for the passing decoders that reads every byte it is shown, so a sanitizer
// sees any picture that is shorter than it says.
void read_every_pixel(const SourceFrame& frame, const Image& picture, int expected);

} // namespace vantelle::fuzzing
