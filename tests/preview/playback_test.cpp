/*
 * Pins the preview's floor on frame delays and the index steps used to move through a sequence of
 * frames.
 */
#include "preview/playback.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

TEST(Playback, DelaysNeverDropBelowTwentyMilliseconds)
{
    // Any delay under 20 ms becomes 20, zero and negative delays included; larger delays pass
    // unchanged.
    const int table[][2] = {{5, 20}, {0, 20}, {-3, 20}, {20, 20}, {70, 70}, {250, 250}};
    for (const auto& r : table)
        EXPECT_EQ(playback_delay_ms(r[0]), r[1]) << r[0];
}

TEST(Playback, StepsWrapAroundAndStayInRange)
{
    struct Row {
        int index, count, next, previous, clamped;
    };
    // Next and previous clamp the index first. So 9 of 3 clamps to 2, next wraps to 0 and previous
    // gives 1. A count of 0 gives 0 for all three.
    const Row table[] = {
        {0, 12, 1, 11, 0},
        {11, 12, 0, 10, 11},
        {5, 12, 6, 4, 5},
        {0, 1, 0, 0, 0},
        // Left past the end by a failed load, or below zero: back in range first.
        {9, 3, 0, 1, 2},
        {-4, 3, 1, 2, 0},
        {7, 0, 0, 0, 0},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << r.index << " of " << r.count);
        EXPECT_EQ(next_preview_index(r.index, r.count), r.next);
        EXPECT_EQ(previous_preview_index(r.index, r.count), r.previous);
        EXPECT_EQ(clamped_preview_index(r.index, r.count), r.clamped);
    }
}

} // namespace
} // namespace vantelle
