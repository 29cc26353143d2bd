#pragma once

#include "base/export_settings.h"
#include "scripts/chunk_layout.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantelle {

// The inventory name of an atlas: its file name without the last dot and what follows it
// (earlier dots stay), with each byte that is not part of valid UTF-8 replaced by '?'. Not
// escaped; see lsl_escape.
std::string lsl_texture_name(std::string_view atlas_name);

// `text` made safe inside an LSL string literal or a `//` comment line: backslash and double
// quote get a backslash, each line break (LF, CR LF or a lone CR) becomes \n.
std::string lsl_escape(std::string_view text);

// `value` in fixed notation with exactly `decimals` digits after the point, correctly rounded
// from the exact double (ties to even), independent of the locale. `value` must be finite.
std::string lsl_fixed(double value, int decimals);

// The playback rate as scripts write it: three decimals.
std::string lsl_fps(double rate);

// Seconds that `count` frames last at `rate` (the unrounded rate), with four decimals.
std::string lsl_duration(int count, double rate);

// Throws Error unless there is at least one atlas and exactly one layout per atlas name: the
// builders index both lists together.
void require_atlas_lists(const std::vector<std::string>& atlas_names,
                         const std::vector<ChunkLayout>& layouts);

// What a single-atlas script takes from the first atlas and the settings, ready to write.
struct FirstAtlasValues {
    std::string texture_name; // escaped
    std::string columns, rows, frame_count, fps;
};

// Checks the lists as require_atlas_lists does; throws Error for an infinite FPS.
FirstAtlasValues first_atlas_values(const std::vector<std::string>& atlas_names,
                                    const std::vector<ChunkLayout>& layouts,
                                    const ExportSettings& settings);

} // namespace vantelle
