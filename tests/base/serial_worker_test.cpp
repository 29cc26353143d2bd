/*
 * Checks that SerialWorker runs posted tasks in posting order on one thread other than the
 * caller's, and that a parallel_for inside a task stays on that thread. It also checks that a
 * task's exception surfaces once, from the next post or finish, and that tasks after it are
 * dropped.
 */
#include "base/serial_worker.h"

#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace vantelle {
namespace {

TEST(SerialWorker, RunsTasksInOrderOnOneThreadOfItsOwn)
{
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    bool nested_loop_ran_in_place = true;
    {
        SerialWorker worker(3);
        for (int i = 0; i < 20; ++i)
            worker.post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
                const std::thread::id here = std::this_thread::get_id();
                parallel_for(8, [&](std::size_t) {
                    if (std::this_thread::get_id() != here)
                        nested_loop_ran_in_place = false;
                });
            });
        // The checks below read order and threads, so the tasks must be done here, before the
        // worker is destroyed at the closing brace.
        worker.finish();
    }
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[std::size_t(i)], i);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    for (const std::thread::id id : threads)
        EXPECT_EQ(id, threads.front());
    EXPECT_TRUE(nested_loop_ran_in_place);
}

TEST(SerialWorker, AFailedTaskIsRethrownAndNothingAfterItRuns)
{
    // The same sequence is run with room for one waiting task and for three, and the failure must
    // be reported the same way with either limit.
    for (const std::size_t most_waiting : {1, 3}) {
        SerialWorker worker(most_waiting);
        bool later_ran = false;
        worker.post([] { throw std::runtime_error("broken"); });
        // Told by whichever call comes after the failure.
        EXPECT_THROW(
            {
                worker.post([&] { later_ran = true; });
                worker.finish();
            },
            std::runtime_error);
        // This finish must not throw: the failure was already reported inside the EXPECT_THROW
        // block.
        worker.finish();
        EXPECT_FALSE(later_ran);
        // The failure was told once; the worker takes tasks again.
        worker.post([&] { later_ran = true; });
        worker.finish();
        EXPECT_TRUE(later_ran);
    }
}

} // namespace
} // namespace vantelle
