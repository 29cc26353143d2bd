#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vantelle {
namespace {

TEST(ParallelFor, RunsEveryIndexOnceAndRethrowsTheLowestFailure)
{
    std::vector<std::atomic<int>> runs(1000);
    parallel_for(runs.size(), [&](std::size_t i) { ++runs[i]; });
    for (std::size_t i = 0; i < runs.size(); ++i)
        ASSERT_EQ(runs[i].load(), 1) << "index " << i;

    try {
        parallel_for(200, [](std::size_t i) {
            if (i == 37 || i == 150)
                throw std::runtime_error(std::to_string(i));
        });
        FAIL() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "37");
    }
}

TEST(ParallelFor, ALoopInsideAnotherRunsOnTheThreadOfItsOuterIndex)
{
    std::vector<std::vector<std::thread::id>> inner_threads(8);
    std::vector<std::thread::id> outer_threads(8);
    parallel_for(outer_threads.size(), [&](std::size_t i) {
        outer_threads[i] = std::this_thread::get_id();
        inner_threads[i].resize(50);
        // Each inner index takes long enough that another thread would surely get some.
        parallel_for(inner_threads[i].size(), [&](std::size_t j) {
            inner_threads[i][j] = std::this_thread::get_id();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
    });
    for (std::size_t i = 0; i < outer_threads.size(); ++i)
        for (const std::thread::id id : inner_threads[i])
            ASSERT_EQ(id, outer_threads[i]) << "outer index " << i;
    // Once the outer loop is over, loops run side by side again: each of two indices waits
    // until the other has started, which only threads running at once can do.
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor: loops always run in place";
    std::atomic<int> started{0};
    std::atomic<bool> met{true};
    parallel_for(2, [&](std::size_t) {
        ++started;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (started.load() < 2)
            if (std::chrono::steady_clock::now() > give_up) {
                met = false;
                return;
            }
    });
    EXPECT_TRUE(met.load());
}

} // namespace
} // namespace vantelle
