#include "sources/tick_sampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vantelle {
namespace {

// The picture (by its place among `ticks`) each output tick shows, driving the sampler the way
// the video reader does: showing the held picture while it is due, then holding the next one.
std::vector<int> shown_pictures(const std::vector<std::int64_t>& ticks, std::int64_t end_tick,
                                bool* reached = nullptr)
{
    TickSampler sampler;
    std::vector<int> shown;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        while (sampler.held_due_before(ticks[i])) {
            shown.push_back(static_cast<int>(i) - 1);
            sampler.shown();
        }
        sampler.hold(ticks[i]);
    }
    while (sampler.held_due_before_end(end_tick)) {
        shown.push_back(static_cast<int>(ticks.size()) - 1);
        sampler.shown();
    }
    if (reached)
        *reached = sampler.reached(end_tick);
    return shown;
}

TEST(TickSampler, ShowsTheLatestPictureDueAtEachTick)
{
    const struct {
        const char* name;
        std::vector<std::int64_t> ticks;
        std::int64_t end_tick;
        std::vector<int> shown;
    } rows[] = {
        {"a picture a tick", {0, 1, 2}, 3, {0, 1, 2}},
        {"a slower source repeats its pictures", {0, 2, 4}, 6, {0, 0, 1, 1, 2, 2}},
        // 25 pictures a second sampled at 10: two or three pictures round to each tick.
        {"a faster source drops all but the latest", {0, 0, 1, 1, 2}, 3, {1, 3, 4}},
        {"ticks start at the first picture's", {5, 6}, 7, {0, 1}},
        {"a picture earlier than the held one replaces it unseen", {0, 2, 1, 3}, 4, {0, 0, 2, 3}},
        {"the last picture ends on its own tick", {0, 1, 2}, 2, {0, 1}},
        {"a last picture lasting long repeats to its end", {0, 1}, 4, {0, 1, 1, 1}},
        {"no pictures", {}, 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bool reached = false;
        EXPECT_EQ(shown_pictures(row.ticks, row.end_tick, &reached), row.shown);
        EXPECT_TRUE(reached);
    }
}

TEST(TickSampler, TellsWhetherTheEndWasReached)
{
    TickSampler sampler;
    sampler.hold(0);
    sampler.shown();
    EXPECT_FALSE(sampler.reached(3)) << "ticks 1 and 2 were not sampled";
    sampler.shown();
    sampler.shown();
    EXPECT_TRUE(sampler.reached(3));
}

} // namespace
} // namespace vantelle
