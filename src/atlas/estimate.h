#pragma once

#include "atlas/layout_solver.h"
#include "base/export_settings.h"
#include "frames/source_frame.h"
#include "selection/crop_box.h"
#include "selection/frame_results.h"
#include "sources/source_kind.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantelle {

enum class WarningStyle { Muted, Warning };

// Which text the warning line holds.
enum class EstimateWarning {
    None,
    ManualUvNote,   // the Manual UV note
    UnevenGrid,     // the grid warning
    GridCannotPlay, // a chunk's grid the export would refuse, and why
    FpsRefused,     // an FPS the export would refuse, and why
};

// The figures the seven estimate lines are written from.
struct EstimateFigures {
    int count = 0;          // selected frames
    std::size_t chunks = 0; // atlases the export would write
    AtlasLayout layout;     // all selected frames as one atlas
    Size atlas;             // that atlas's size
    long long unused = 0;   // empty cells of that grid, at least 0
    CropBox crop;
};

// What the three status lines under the preview show after one refresh.
struct EstimateTexts {
    bool valid = true;    // false: the estimate reads "Choose valid settings."
    std::string estimate; // seven lines
    std::string warning;  // empty, the Manual UV note or the grid warning
    WarningStyle warning_style = WarningStyle::Muted; // unchanged by the window when !valid
    EstimateWarning warning_kind = EstimateWarning::None;
    std::optional<EstimateFigures> figures; // when valid and frames are loaded
};

inline constexpr const char* ESTIMATE_PLACEHOLDER = "Open a GIF or video to calculate layout.";
inline constexpr const char* INVALID_SETTINGS_TEXT = "Choose valid settings.";
inline constexpr const char* EMPTY_INFO_TEXT = "Frames: 0   Current frame: -   Size: -";

// Throws Error, in the words an export refuses with, when the scripts of atlases holding these
// frame counts could not play at the settings' FPS. The scripts own that rule, above this layer;
// callers pass theirs (check_playback_rate).
using PlaybackCheck =
    std::function<void(const ExportSettings& settings, const std::vector<int>& atlas_frame_counts)>;

// The estimate and warning for the loaded `frames` under the settings and crop box; the
// placeholder without frames. What an export would refuse (the playback check's refusal first,
// then a grid that cannot play) is the warning. Without `playback_check` the FPS goes unchecked.
// Never throws (a failure gives valid = false with an empty warning).
EstimateTexts compute_estimate(const FrameList& frames, const ExportSettings& settings,
                               const std::optional<CropBox>& crop_box,
                               FrameResults* remembered = nullptr,
                               const PlaybackCheck& playback_check = {},
                               SourceKind source = SourceKind::Gif);

// The frame info line: loaded frame count, preview position, first frame size.
std::string info_label_text(const FrameList& frames, int preview_index);

} // namespace vantelle
