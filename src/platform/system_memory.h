#pragma once

#include <cstdint>

namespace vantelle {

// Installed physical memory in bytes, or 0 when the system does not say.
std::uint64_t physical_memory_bytes();

// Memory this process could still take without the system swapping or refusing it: what the
// system reports as available (Linux: MemAvailable, Windows: free physical memory), lowered to
// what is left of this process's address-space limit when one is set. Falls back to the
// installed memory where the system does not say, and is 0 only when neither is known.
std::uint64_t available_memory_bytes();

} // namespace vantelle
