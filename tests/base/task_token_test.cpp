#include "base/task_token.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vantelle {
namespace {

// A step is heard first and only then may end the task, whichever way it was asked to stop:
// cancel() from another thread, or a signal handler's flag.
TEST(TaskToken, AStepIsToldThenEndsATaskAskedToStop)
{
    struct Row {
        const char* how;
        bool cancel, flag;
    };
    const Row table[] = {{"running", false, false},
                         {"cancelled from another thread", true, false},
                         {"flagged", false, true}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.how);
        std::vector<int> heard;
        std::atomic<bool> flag{false};
        TaskToken task([&](const TaskStep& step) { heard.push_back(step.done); }, &flag);
        task.step(TaskStepKind::FramesDecoded, 1, 3);
        if (r.cancel)
            std::thread([&] { task.cancel(); }).join();
        if (r.flag)
            flag = true;
        const bool stops = r.cancel || r.flag;
        EXPECT_EQ(task.stop_requested(), stops);
        if (stops)
            EXPECT_THROW(task.step(TaskStepKind::FramesDecoded, 2, 3), Cancelled);
        else
            EXPECT_NO_THROW(task.step(TaskStepKind::FramesDecoded, 2, 3));
        EXPECT_EQ(heard, (std::vector<int>{1, 2}));
        // Telling never stops: a finished step is always reported.
        EXPECT_NO_THROW(task.report(TaskStepKind::FramesDecoded, 3, 3));
    }
}

} // namespace
} // namespace vantelle
