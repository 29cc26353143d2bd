#pragma once

#include "base/export_settings.h"
#include "base/setting_choices.h"
#include "frames/source_frame.h"
#include "selection/crop_box.h"
#include "selection/frame_results.h"

#include <optional>

namespace vantelle {

// The grid the solver picks for a number of frames on one atlas.
struct AtlasLayout {
    int atlas_width = 0;
    int cols = 1;
    int rows = 1;
    int cell_w = 1;
    int cell_h = 1;
    friend bool operator==(const AtlasLayout&, const AtlasLayout&) = default;
};

// The largest visible width and, separately, height over `selected` cut by the crop box; each at
// least 1. A fully transparent frame counts with its whole cropped size. Visible bounds are taken
// from and kept in `remembered` when given.
Size trimmed_source_size(const FrameList& selected, const std::optional<CropBox>& crop_box,
                         FrameResults* remembered = nullptr);

// The union of the visible boxes of `selected` inside the crop region, in frame pixels: the box
// every frame is cut to when motion is kept. Frames without a visible pixel add nothing; when no
// frame has one, the whole crop region of the first frame. Requires at least one frame.
Box motion_box(const FrameList& selected, const std::optional<CropBox>& crop_box,
               FrameResults* remembered = nullptr);

// The size the cells are shaped after: the motion box's with keep_motion_var, otherwise the
// trimmed source size.
Size cell_source_size(const FrameList& selected, const ExportSettings& settings,
                      const std::optional<CropBox>& crop_box, FrameResults* remembered = nullptr);

// The settings a layout depends on, read once for all the steps of one layout.
struct LayoutSettings {
    int atlas_size = 1024;
    std::optional<int> columns; // no value: "Auto"
    ScriptType script_type = ScriptType::TextureAnim;
    bool pot_height = false;
};

// Throws Error when size_var is not a whole number from 1 to 65536, or columns_var is neither
// "Auto" nor a whole number, in that order.
LayoutSettings read_layout_settings(const ExportSettings& settings);

// Atlas width and height for a cols x rows grid of cells shaped like `trimmed`; with pot_height
// the height goes up to the next power of two, at most the width. The form on the settings
// throws Error when size_var is not a whole number from 1 to 65536.
Size calculate_atlas_dimensions(int cols, int rows, Size trimmed, const LayoutSettings& settings);
Size calculate_atlas_dimensions(int cols, int rows, Size trimmed, const ExportSettings& settings);

// Grid for `count` frames (0 counts as 1) with cells shaped like `trimmed`. The form on the
// settings throws as read_layout_settings does.
AtlasLayout calculate_layout(int count, Size trimmed, const LayoutSettings& settings);
AtlasLayout calculate_layout(int count, Size trimmed, const ExportSettings& settings);

} // namespace vantelle
