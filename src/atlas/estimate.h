#pragma once

#include "base/export_settings.h"
#include "selection/crop_box.h"
#include "selection/frame_results.h"
#include "sources/source_frame.h"

#include <optional>

#include <string>

namespace vantelle {

enum class WarningStyle { Muted, Warning };

// What the three status lines under the preview show after one refresh.
struct EstimateTexts {
    bool valid = true;    // false: the estimate reads "Choose valid settings."
    std::string estimate; // seven lines
    std::string warning;  // empty, the Manual UV note or the grid warning
    WarningStyle warning_style = WarningStyle::Muted; // unchanged by the window when !valid
};

inline constexpr const char* ESTIMATE_PLACEHOLDER = "Open a GIF or video to calculate layout.";
inline constexpr const char* INVALID_SETTINGS_TEXT = "Choose valid settings.";
inline constexpr const char* EMPTY_INFO_TEXT = "Frames: 0   Current frame: -   Size: -";

// The estimate and warning for the loaded `frames` under the settings and crop box; the
// placeholder without frames. Never throws (a failure gives valid = false with an empty warning).
EstimateTexts compute_estimate(const FrameList& frames, const ExportSettings& settings,
                               const std::optional<CropBox>& crop_box,
                               FrameResults* remembered = nullptr);

// The frame info line: loaded frame count, preview position, first frame size.
std::string info_label_text(const FrameList& frames, int preview_index);

} // namespace vantelle
