#pragma once

#include <string>
#include <vector>

namespace vantelle::testing_support {

// Runs the frame stepping of a generated single-atlas Manual UV script the way a region would:
// its state_entry, then `ticks` timer events while its timer is on. Returns the frame index of
// every show_frame call, in order. Reads only the script's integer globals and the integer
// statements of state_entry, timer and the functions they call; enough for the stepping, not
// for LSL at large. Fails the current test (and returns what was shown) on text it cannot read.
std::vector<int> frames_shown(const std::string& script, int ticks);

} // namespace vantelle::testing_support
