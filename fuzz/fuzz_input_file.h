#pragma once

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

} // namespace vantelle::fuzzing
