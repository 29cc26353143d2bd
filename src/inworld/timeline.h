#pragma once

#include "inworld/script_reading.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vantelle {

// The part of a texture a face shows, in fractions of the texture's width and height, measured
// from its top-left corner.
struct UvWindow {
    double left = 0.0;
    double top = 0.0;
    double width = 1.0;
    double height = 1.0;
    friend bool operator==(const UvWindow&, const UvWindow&) = default;
};

// The window of frame `frame` of a sizex x sizey grid: exactly 1/sizex by 1/sizey, frames
// numbered left to right, then top to bottom, from 0.
UvWindow frame_window(int frame, int sizex, int sizey);

// What a face starts to show at `time` seconds after the script started.
struct TimelineEntry {
    double time = 0.0;
    std::string texture_name;
    int frame = -1; // the grid cell shown; -1 while the whole texture shows
    UvWindow window;
};

// The frame indexes `anim` shows, in order, for its frames 0, 1, 2 ... after it starts; one-shot
// animations stop at their last frame, so their list is `length` long, and looping ones repeat
// this list. Ping-pong plays forward, then back without showing either end frame twice in a row:
// 0 1 2 3 2 1, 0 1 2 3 2 1 ... for four frames. The wiki does not spell this out; it is what the
// program's own Manual UV ping-pong does, and the turn we assume the viewer makes.
std::vector<int> anim_cycle(const TextureAnim& anim);

// The most entries a timeline holds: far more than any export shows in one pass, and little
// enough memory that a span asked for in error cannot take the machine's.
inline constexpr std::size_t MAX_TIMELINE_ENTRIES = 200'000;

// Every change of what the plan's face shows during the first `seconds` seconds (entries with
// time below `seconds`), in time order; a picture that stays the same adds no entry. Timers are
// taken as exact, though the simulator runs them at its own frame rate. Throws Error unless
// `seconds` is a positive finite number, and when the span holds more than MAX_TIMELINE_ENTRIES
// changes.
std::vector<TimelineEntry> timeline(const ScriptPlan& plan, double seconds);

// How long the plan's face takes to show every frame once, from the script's start until it is
// about to show its first frame again: a loop's or ping-pong's cycle, every texture of a
// controller in turn, a one-shot animation with its last frame held one period more. Played
// over and over, the timeline of this span is what a viewer sees of a freshly started script.
double one_pass_seconds(const ScriptPlan& plan);

} // namespace vantelle
