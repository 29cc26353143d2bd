#pragma once

#include "imaging/image.h"

#include <cstddef>
#include <filesystem>

namespace vantelle {

// Throws Error when holding one more decoded frame of `size`, on top of the `frames_held` of the
// same size already decoded from `path`, would take more memory than the machine can spare.
// Decoders call it before they allocate a frame, so a huge source fails with a message instead of
// having the process killed.
void check_frame_memory(const std::filesystem::path& path, Size size, std::size_t frames_held);

// Bytes of decoded frames one source may take: three quarters of the installed memory unless
// set otherwise (tests set a small budget to reach the limit cheaply); setting 0 goes back to the
// machine's own.
std::size_t frame_memory_budget();
void set_frame_memory_budget(std::size_t bytes);

} // namespace vantelle
