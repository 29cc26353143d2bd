#include "lsl_stepper.h"
#include "scripts/manual_uv_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::frames_shown;

// The frames a generated script puts on the face: one at start, then one per timer event.
TEST(ManualUvStepping, ShowsEachModesFramesInOrder)
{
    struct Row {
        const char* mode;
        ChunkLayout layout;
        std::vector<int> shown;
    };
    const Row table[] = {
        {"basic", {4, 1, 4}, {0, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}},
        {"basic", {2, 1, 2}, {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        {"basic", {8, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"pingpong", {4, 1, 4}, {0, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2}},
        {"pingpong", {2, 1, 2}, {0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        // Nothing to turn between: the only frame stays, never an empty cell beside it.
        {"pingpong", {8, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"pingpong", {1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"pingpong", {3, 3, 7}, {0, 0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2}},
        // The timer stops on the last frame.
        {"oneshot", {4, 1, 4}, {0, 0, 1, 2, 3}},
        {"oneshot", {2, 1, 2}, {0, 0, 1}},
        {"oneshot", {8, 1, 1}, {0, 0}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.mode << ", " << r.layout.cols << " x " << r.layout.rows
                                        << ", " << r.layout.count << " frames");
        const std::string script =
            make_manual_uv_script(r.mode, {"walk.png"}, {r.layout}, ExportSettings{});
        EXPECT_EQ(frames_shown(script, 11), r.shown);
    }
}

} // namespace
} // namespace vantelle
