#pragma once

#include "sources/source_frame.h"
#include "studio/studio.h"

#include <memory>
#include <utility>

namespace vantelle::testing_support {

inline FramePtr frame_from(Image image, int duration_ms = 100, int index = 0)
{
    return std::make_shared<const SourceFrame>(SourceFrame{std::move(image), duration_ms, index});
}

// A studio as a successful load leaves it: the frames, the whole first frame as crop box and the
// full range selected.
inline Studio loaded_studio(FrameList frames)
{
    Studio studio;
    studio.source_path = "clip.gif";
    const Image& first = frames.front()->image;
    studio.crop_box = CropBox{0, 0, first.width(), first.height()};
    studio.settings.end_var = std::to_string(frames.size() - 1);
    studio.frames = std::move(frames);
    return studio;
}

} // namespace vantelle::testing_support
