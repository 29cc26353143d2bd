/*
 * Measures total and currently usable memory. Windows answers through GlobalMemoryStatusEx.
 * Elsewhere the figures come from sysconf, /proc/meminfo and the RLIMIT_AS limit, and the smaller
 * of what the machine offers and what that limit leaves is used. Both public functions answer 0
 * when the system gives no figure.
 */
#include "platform/system_memory.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

namespace vantelle {
namespace {

#if !defined(_WIN32)

// Reads "MemAvailable:   123456 kB" from /proc/meminfo (Linux 3.14 and later); it counts the
// page cache the kernel would give back, which free memory alone does not.
std::optional<std::uint64_t> linux_available_bytes()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    // Each pass reads a key and its number, and getline then drops the rest of the line, such as "
    // kB". Without a MemAvailable line the answer is empty.
    while (meminfo >> key >> kib) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:")
            return kib * 1024;
    }
    return std::nullopt;
}

// Room left under `ulimit -v`: past it every allocation fails, however much the machine has.
std::optional<std::uint64_t> address_space_room()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    // The first field of statm is the process's whole virtual size in pages, which is the quantity
    // RLIMIT_AS caps.
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (!(statm >> pages) || page_size <= 0)
        return std::nullopt;
    const std::uint64_t used = pages * static_cast<std::uint64_t>(page_size);
    const std::uint64_t cap = static_cast<std::uint64_t>(limit.rlim_cur);
    return cap > used ? cap - used : 0;
}

#endif

} // namespace

std::uint64_t physical_memory_bytes()
{
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
#endif
}

std::uint64_t available_memory_bytes()
{
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
#else
    // Without MemAvailable, the total physical memory stands in.
    std::uint64_t available = linux_available_bytes().value_or(physical_memory_bytes());
    if (const auto room = address_space_room())
        available = available == 0 ? *room : std::min(available, *room);
    return available;
#endif
}

} // namespace vantelle
