#pragma once

#include "studio/studio.h"

#include <string>

namespace vantelle {

enum class WarningStyle { Muted, Warning };

// What the three status lines under the preview show after one refresh.
struct EstimateTexts {
    bool valid = true;            // false: the estimate reads "Choose valid settings."
    std::string estimate;         // seven lines
    std::string warning;          // empty, the Manual UV note or the grid warning
    WarningStyle warning_style = WarningStyle::Muted;  // unchanged by the window when !valid
};

inline constexpr const char* ESTIMATE_PLACEHOLDER = "Open a GIF or video to calculate layout.";
inline constexpr const char* INVALID_SETTINGS_TEXT = "Choose valid settings.";
inline constexpr const char* EMPTY_INFO_TEXT = "Frames: 0   Current frame: -   Size: -";

// The estimate and warning for the studio's current source and settings. Requires loaded frames;
// never throws (a failure gives valid = false with an empty warning).
EstimateTexts compute_estimate(const Studio& studio);

// The frame info line: loaded frame count, preview position, first frame size.
std::string info_label_text(const Studio& studio);

} // namespace vantelle
