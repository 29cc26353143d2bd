#pragma once

#include "base/export_settings.h"
#include "frames/source_frame.h"
#include "selection/crop_box.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vantelle::testing_support {

inline FramePtr frame_from(Image image, int duration_ms = 100, int index = 0)
{
    return std::make_shared<const SourceFrame>(SourceFrame{std::move(image), duration_ms, index});
}

// What a successful load leaves for the core's functions to read: the frames, the whole first
// frame as crop box and the full range selected.
struct LoadedSource {
    FrameList frames;
    ExportSettings settings;
    std::optional<CropBox> crop_box;
};

inline LoadedSource loaded_source(FrameList frames)
{
    LoadedSource source;
    const FrameImage& first = frames.front()->image;
    source.crop_box = CropBox{0, 0, first.width(), first.height()};
    source.settings.end_var = std::to_string(frames.size() - 1);
    source.frames = std::move(frames);
    return source;
}

} // namespace vantelle::testing_support
