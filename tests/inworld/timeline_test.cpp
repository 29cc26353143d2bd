/*
 * Checks the timing model in timeline. frame_window maps a frame number to its cell's UV window,
 * and anim_cycle lists the frames of one cycle for each mode. timeline turns a ScriptPlan into
 * time-stamped entries for texture-anim scripts, controllers and manual UV scripts, over a span
 * whose end is exclusive. one_pass_seconds gives the time at which the first frame comes back. The
 * helpers build one-texture plans with a 0.2 s sleep and compare (time, frame) pairs within 1e-9.
 */
#include "inworld/timeline.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace vantelle {
namespace {

TEST(FrameWindow, NumbersFramesLeftToRightThenTopToBottom)
{
    struct Row {
        int frame, sizex, sizey;
        UvWindow expected;
    };
    // Frame 5 of a 4 x 3 grid is in column 5 % 4 = 1 and row 5 / 4 = 1, so its window starts at
    // (0.25, 1/3) and is a quarter wide and a third high.
    const Row table[] = {
        {0, 4, 3, {0.0, 0.0, 0.25, 1.0 / 3}},      {3, 4, 3, {0.75, 0.0, 0.25, 1.0 / 3}},
        {5, 4, 3, {0.25, 1.0 / 3, 0.25, 1.0 / 3}}, {11, 4, 3, {0.75, 2.0 / 3, 0.25, 1.0 / 3}},
        {2, 3, 1, {2.0 / 3, 0.0, 1.0 / 3, 1.0}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message()
                     << "frame " << r.frame << " of " << r.sizex << "x" << r.sizey);
        EXPECT_EQ(frame_window(r.frame, r.sizex, r.sizey), r.expected);
    }
}

TEST(AnimCycle, PlaysTheModesFramesInOrder)
{
    struct Row {
        AnimMode mode;
        int start, length;
        std::vector<int> cycle;
    };
    // Ping-pong does not repeat its ends: 0..3 gives 0, 1, 2, 3, 2, 1, and two frames or one give
    // just 0, 1 or 0.
    const Row table[] = {
        {AnimMode::Loop, 0, 4, {0, 1, 2, 3}},     {AnimMode::Loop, 2, 3, {2, 3, 4}},
        {AnimMode::OneShot, 0, 3, {0, 1, 2}},     {AnimMode::PingPong, 0, 4, {0, 1, 2, 3, 2, 1}},
        {AnimMode::PingPong, 1, 3, {1, 2, 3, 2}}, {AnimMode::PingPong, 0, 2, {0, 1}},
        {AnimMode::PingPong, 0, 1, {0}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(r.mode) << ", " << r.start << "+" << r.length);
        TextureAnim anim;
        anim.mode = r.mode;
        anim.sizex = 8;
        anim.start = r.start;
        anim.length = r.length;
        EXPECT_EQ(anim_cycle(anim), r.cycle);
    }
}

ScriptPlan single_plan(AnimMode mode, int length, double rate)
{
    ScriptedTexture texture;
    texture.texture_name = "t";
    // The fields are in the order mode, sizex, sizey, start, length, rate. A 2 x 2 grid at the
    // given rate follows a 0.2 s sleep, like the texture-anim script.
    texture.anim = {mode, 2, 2, 0, length, rate};
    texture.sleep_before_anim = 0.2;
    return {"t.lsl", ScriptKind::TextureAnim, ALL_SIDES_FACE, {texture}};
}

// A texture `name` that a script animates with `anim`, for `duration` seconds in a controller.
ScriptedTexture scripted(const char* name, const TextureAnim& anim,
                         std::optional<double> duration = std::nullopt)
{
    ScriptedTexture texture;
    texture.texture_name = name;
    texture.anim = anim;
    texture.duration = duration;
    return texture;
}

using Shown = std::vector<std::pair<double, int>>; // time, frame

Shown shown(const std::vector<TimelineEntry>& entries)
{
    Shown out;
    for (const TimelineEntry& e : entries)
        out.emplace_back(e.time, e.frame);
    return out;
}

void expect_shown(const std::vector<TimelineEntry>& entries, const Shown& expected)
{
    const Shown got = shown(entries);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9);
        EXPECT_EQ(got[i].second, expected[i].second);
    }
}

TEST(Timeline, ShowsTheWholeTextureDuringTheSleepThenEachModesFrames)
{
    struct Row {
        AnimMode mode;
        int length;
        double seconds;
        Shown expected;
    };
    // At rate 2 each frame lasts 0.5 s after the 0.2 s sleep, so a loop of three shows frame 0 at
    // 0.2 s and again at 1.7 s. Ping-pong goes 0, 1, 2, 1, 0.
    const Row table[] = {
        {AnimMode::Loop, 3, 2.0, {{0, -1}, {0.2, 0}, {0.7, 1}, {1.2, 2}, {1.7, 0}}},
        {AnimMode::PingPong, 3, 2.5, {{0, -1}, {0.2, 0}, {0.7, 1}, {1.2, 2}, {1.7, 1}, {2.2, 0}}},
        // One-shot stays on its last frame: nothing changes after it.
        {AnimMode::OneShot, 3, 9.0, {{0, -1}, {0.2, 0}, {0.7, 1}, {1.2, 2}}},
        // A single looping frame never changes once it shows.
        {AnimMode::Loop, 1, 9.0, {{0, -1}, {0.2, 0}}},
        {AnimMode::Loop, 3, 0.2, {{0, -1}}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(r.mode) << ", " << r.length);
        const std::vector<TimelineEntry> entries =
            timeline(single_plan(r.mode, r.length, 2.0), r.seconds);
        expect_shown(entries, r.expected);
        EXPECT_EQ(entries.front().window, UvWindow{});
        if (entries.size() > 2) {
            // The third entry shows frame 1, so its window is that frame's cell on the 2 x 2 grid.
            EXPECT_EQ(entries[2].window, frame_window(1, 2, 2));
        }
    }
}

TEST(Timeline, TheControllerPlaysEachAtlasForItsDurationInTurn)
{
    const ScriptedTexture a = scripted("a", {AnimMode::OneShot, 2, 1, 0, 2, 4.0}, 0.5);
    const ScriptedTexture b = scripted("b", {AnimMode::OneShot, 1, 1, 0, 1, 4.0}, 0.25);
    const ScriptPlan plan{"c.lsl", ScriptKind::Controller, 0, {a, b}};
    // At 4 frames a second, a shows frame 0 at 0 and frame 1 at 0.25 s, then b shows at 0.5 s and
    // a again at 0.75 s. The entry at 1.5 s falls outside the span.
    const std::vector<TimelineEntry> entries = timeline(plan, 1.5);
    std::vector<std::string> names;
    for (const TimelineEntry& e : entries)
        names.push_back(e.texture_name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a", "b", "a", "a", "b"}));
    expect_shown(entries, {{0, 0}, {0.25, 1}, {0.5, 0}, {0.75, 0}, {1.0, 1}, {1.25, 0}});
}

TEST(Timeline, ManualUvHoldsFrameZeroForTwoTicksAndStepsAsItsScriptDoes)
{
    struct Row {
        AnimMode mode;
        Shown expected;
    };
    // At one tick a second, frame 0 holds from 0 to 2 s, then each frame lasts 1 s. Loop restarts
    // at 4 s, and ping-pong turns back at 4 s.
    const Row table[] = {
        {AnimMode::Loop, {{0, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 1}, {6, 2}}},
        {AnimMode::PingPong, {{0, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 0}, {6, 1}}},
        {AnimMode::OneShot, {{0, 0}, {2, 1}, {3, 2}}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(static_cast<int>(r.mode));
        ScriptedTexture texture;
        texture.texture_name = "m";
        texture.anim = {r.mode, 3, 1, 0, 3, 1.0};
        // The 6.5 s span takes in the step at 6 s.
        expect_shown(timeline({"m.lsl", ScriptKind::ManualUv, 0, {texture}}, 6.5), r.expected);
    }
}

TEST(Timeline, TheManualUvControllerStepsThroughEveryAtlasOnItsOwnTimer)
{
    const ScriptedTexture a = scripted("a", {AnimMode::OneShot, 2, 1, 0, 2, 1.0});
    const ScriptedTexture b = scripted("b", {AnimMode::OneShot, 1, 1, 0, 1, 1.0});
    const std::vector<TimelineEntry> entries =
        timeline({"c.lsl", ScriptKind::ManualUvController, 0, {a, b}}, 5.5);
    std::vector<std::string> names;
    for (const TimelineEntry& e : entries)
        names.push_back(e.texture_name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a", "b", "a", "a"}));
    // Atlas a's frames fall at 0 and 2 s with the two-tick hold, b's single frame at 3 s, and then
    // a starts over at 4 s without that hold.
    expect_shown(entries, {{0, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 1}});
}

// One pass ends where the face is about to show the first frame again (or, one-shot, a period
// after its last frame), whatever the kind of script.
TEST(OnePass, EndsAsTheFirstFrameComesBack)
{
    const ScriptedTexture a = scripted("a", {AnimMode::Loop, 2, 1, 0, 2, 4.0}, 0.5);
    const ScriptedTexture b = scripted("b", {AnimMode::Loop, 1, 1, 0, 1, 4.0}, 0.25);
    const ScriptedTexture manual = scripted("a", {AnimMode::PingPong, 3, 1, 0, 3, 1.0}, 0.5);
    struct Row {
        const char* what;
        ScriptPlan plan;
        double seconds;
        bool comes_back;
    };
    // Loop: 0.2 + 3 * 0.5 = 1.7 s. Ping-pong: 0.2 + 4 * 0.5 = 2.2 s. One-shot: its last frame plus
    // one period, 0.2 + 3 * 0.5 = 2.2 s. Controller: 0.5 + 0.25 = 0.75 s. Manual UV ping-pong:
    // frame 0 comes back at 5 s.
    const Row table[] = {
        {"loop", single_plan(AnimMode::Loop, 3, 2.0), 1.7, true},
        {"ping-pong", single_plan(AnimMode::PingPong, 3, 2.0), 2.2, true},
        {"one-shot", single_plan(AnimMode::OneShot, 3, 2.0), 2.2, false},
        {"controller", {"c.lsl", ScriptKind::Controller, 0, {a, b}}, 0.75, true},
        {"manual UV ping-pong", {"m.lsl", ScriptKind::ManualUv, 0, {manual}}, 5.0, true},
        {"manual UV controller",
         {"c.lsl", ScriptKind::ManualUvController, 0, {manual, b}},
         5.0,
         true},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        const double pass = one_pass_seconds(r.plan);
        EXPECT_NEAR(pass, r.seconds, 1e-9);
        // Playing two passes lets the test find the entry at the end of the first pass and compare
        // it with the first shown frame.
        const std::vector<TimelineEntry> twice = timeline(r.plan, 2 * pass);
        const auto first = std::find_if(twice.begin(), twice.end(),
                                        [](const TimelineEntry& e) { return e.frame >= 0; });
        ASSERT_NE(first, twice.end());
        const auto again = std::find_if(twice.begin(), twice.end(), [&](const TimelineEntry& e) {
            return e.time >= pass - 1e-9;
        });
        if (!r.comes_back) {
            EXPECT_EQ(again, twice.end()) << "the last frame stays";
            continue;
        }
        ASSERT_NE(again, twice.end());
        EXPECT_NEAR(again->time, pass, 1e-9);
        EXPECT_EQ(again->texture_name, first->texture_name);
        EXPECT_EQ(again->frame, first->frame);
    }
}

TEST(Timeline, RefusesASpanThatIsNotPositive)
{
    const ScriptPlan plan = single_plan(AnimMode::Loop, 2, 1.0);
    EXPECT_THROW(timeline(plan, 0.0), Error);
    EXPECT_THROW(timeline(plan, -1.0), Error);
    // A span of zero, a negative span and an infinite span are all refused.
    EXPECT_THROW(timeline(plan, INFINITY), Error);
}

} // namespace
} // namespace vantelle
