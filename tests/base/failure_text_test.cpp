/*
 * Checks that failure_text turns allocation failures, including a vector's length_error from an
 * oversized reserve, into a "Not enough memory to <action>." sentence, while an Error keeps its
 * own message unchanged.
 */
#include "base/failure_text.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

namespace vantelle {
namespace {

TEST(FailureText, AllocationFailuresBecomeSentences)
{
    EXPECT_EQ(failure_text(std::bad_alloc(), "load clip.mp4"),
              "Not enough memory to load clip.mp4.");
    EXPECT_EQ(failure_text(std::bad_array_new_length(), "load clip.mp4"),
              "Not enough memory to load clip.mp4.");
    try {
        std::vector<int> too_long;
        // Asking for one more than max_size makes reserve throw std::length_error before anything
        // is allocated; the ADD_FAILURE line runs only if no exception is thrown.
        too_long.reserve(too_long.max_size() + 1);
        ADD_FAILURE() << "no error";
    } catch (const std::length_error& e) {
        EXPECT_EQ(failure_text(e, "export the atlases"),
                  "Not enough memory to export the atlases.");
    }
    EXPECT_EQ(failure_text(Error("The GIF file is truncated: a.gif"), "load a.gif"),
              "The GIF file is truncated: a.gif");
}

} // namespace
} // namespace vantelle
