#include "base/idle_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vantelle {
namespace {

TEST(IdlePool, ReusesIdleObjectsAndMakesOneForEachConcurrentBorrower)
{
    IdlePool<int> pool;
    const int* first = nullptr;
    {
        const IdlePool<int>::Lease lease = pool.borrow();
        first = &*lease;
    }
    {
        const IdlePool<int>::Lease again = pool.borrow();
        EXPECT_EQ(&*again, first); // the idle object, not a new one
        const IdlePool<int>::Lease other = pool.borrow();
        EXPECT_NE(&*other, first); // the first is lent: a second one
    }
    EXPECT_EQ(pool.made(), 2u);
    const IdlePool<int>::Lease after = pool.borrow();
    EXPECT_EQ(pool.made(), 2u);
}

TEST(IdlePool, NoObjectIsLentToTwoThreadsAtOnce)
{
    // Each holder marks its object while it holds it; another holder of the same object would
    // find the mark.
    IdlePool<std::atomic<int>> pool;
    std::atomic<int> clashes{0};
    const auto work = [&] {
        for (int i = 0; i < 5000; ++i) {
            const IdlePool<std::atomic<int>>::Lease lease = pool.borrow();
            if (lease->exchange(1) != 0)
                ++clashes;
            std::this_thread::yield();
            lease->store(0);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_GE(pool.made(), 1u);
    EXPECT_LE(pool.made(), 4u);
}

} // namespace
} // namespace vantelle
