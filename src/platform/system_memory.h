#pragma once

#include <cstdint>

namespace vantelle {

// Installed physical memory in bytes, or 0 when the system does not say.
std::uint64_t physical_memory_bytes();

} // namespace vantelle
