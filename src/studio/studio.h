#pragma once

#include "imaging/image.h"
#include "sources/source_frame.h"
#include "base/export_settings.h"

#include <filesystem>
#include <optional>

namespace vantelle {

// The crop box: left, top, right, bottom in pixels of the first frame (right, bottom exclusive).
using CropBox = Box;

// The program's state: what the main window owns, minus on-screen pictures, timers and drags.
struct Studio {
    std::optional<std::filesystem::path> source_path;
    FrameList frames;
    int preview_index = 0;
    bool preview_running = false;
    std::optional<CropBox> crop_box;
    ExportSettings settings;
};

} // namespace vantelle
