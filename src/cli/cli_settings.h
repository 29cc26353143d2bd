#pragma once

#include "studio/studio.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace CLI {
class App;
}

namespace vantelle {

// A command line that names a value no control of the window offers.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings flags as given; an absent flag keeps the window's default (or what the load set).
struct SettingFlags {
    std::optional<std::string> start, end, crop, fps;
    std::optional<std::string> atlas_size, columns, face, script_type, cull, every, threshold,
        max_frames, padding;
    int basic = 0; // +1 for --basic, -1 for --no-basic, 0 when neither was given
    bool ping_pong = false, one_shot = false, split = false, pot = false, keep_motion = false;
    bool sharp = false, bleed = false, opaque = false;
};

// Registers the flags on a subcommand. `per_source` adds those that a load resets (range, FPS,
// crop), which make no sense for a batch.
void add_setting_flags(CLI::App& command, SettingFlags& flags, bool per_source);

// Writes the given flags into the studio's settings after a load, checking the choice-box values
// and validating the crop box as the window does on mouse release. Throws UsageError.
void apply_setting_flags(Studio& studio, const SettingFlags& flags);

} // namespace vantelle
