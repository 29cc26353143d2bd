/*
 * Checks that available_memory_bytes reports free memory that is no more than
 * physical_memory_bytes. On Linux it also checks that the answer stays under an address-space
 * limit set with setrlimit.
 */
#include "platform/system_memory.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#endif

namespace vantelle {
namespace {

TEST(AvailableMemory, IsWhatIsFreeNotWhatIsInstalled)
{
    const std::uint64_t installed = physical_memory_bytes();
    const std::uint64_t available = available_memory_bytes();
    ASSERT_GT(installed, 0u);
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, installed);
}

#if defined(__linux__)
// Under `ulimit -v` what is left below the limit counts, however much the machine has free.
TEST(AvailableMemory, StaysUnderTheAddressSpaceLimit)
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    ASSERT_TRUE(statm >> pages);
    // The first statm field is the process's total program size in pages, so used is its virtual
    // size in bytes.
    const std::uint64_t used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGE_SIZE));
    const std::uint64_t room = std::uint64_t{256} << 20;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    // Lowering to used plus 256 MiB would loosen an existing tighter limit, so the test skips
    // instead.
    if (saved.rlim_cur != RLIM_INFINITY && saved.rlim_cur < used + room)
        GTEST_SKIP() << "already under an address-space limit";
    rlimit lowered = saved;
    lowered.rlim_cur = static_cast<rlim_t>(used + room);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
    const std::uint64_t limited = available_memory_bytes();
    // The saved limit is restored before the checks, so a failing expectation leaves the process
    // unlimited again.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
    EXPECT_LE(limited, room);
    // With 256 MiB of headroom, the answer must be at most that and more than 128 MiB.
    EXPECT_GT(limited, room / 2);
}
#endif

} // namespace
} // namespace vantelle
