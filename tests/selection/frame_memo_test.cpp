/*
 * Checks that FrameMemo::get runs its compute function only for a frame and box pair it has not
 * seen. Frames are told apart by identity, not by their pixels.
 */
#include "selection/frame_memo.h"

#include "support/frames.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

using testing_support::frame_from;

TEST(FrameMemo, ComputesOncePerFrameAndBoxAndNeverMixesFrames)
{
    FrameMemo<int> memo;
    int computed = 0;
    // compute(v) makes a thunk that counts its calls in computed and returns v, so a cache hit
    // leaves the count unchanged.
    auto compute = [&](int value) {
        return [&computed, value] {
            ++computed;
            return value;
        };
    };
    const FramePtr a = frame_from(Image(2, 2));
    const FramePtr b = frame_from(Image(2, 2));
    const Box box{0, 0, 2, 2};
    EXPECT_EQ(memo.get(a, box, compute(1)), 1);
    EXPECT_EQ(memo.get(a, box, compute(99)), 1);
    EXPECT_EQ(memo.get(b, box, compute(2)), 2);
    EXPECT_EQ(computed, 2);
    // Another box starts afresh.
    EXPECT_EQ(memo.get(a, {0, 0, 1, 1}, compute(3)), 3);
    EXPECT_EQ(computed, 3);

    // A new frame, even one allocated where a dead one lived, is computed anew.
    FramePtr c = frame_from(Image(2, 2));
    EXPECT_EQ(memo.get(c, box, compute(4)), 4);
    c.reset();
    // Once c is gone, new frames may reuse its memory, yet each must still get its own value,
    // never 4.
    for (int i = 0; i < 100; ++i) {
        const FramePtr d = frame_from(Image(2, 2));
        EXPECT_EQ(memo.get(d, box, compute(5 + i)), 5 + i);
    }
}

} // namespace
} // namespace vantelle
