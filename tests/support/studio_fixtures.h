#pragma once

#include "studio/studio.h"
#include "support/frames.h"

#include <utility>

namespace vantelle::testing_support {

// A studio as a successful load of "clip.gif" leaves it.
inline Studio loaded_studio(FrameList frames)
{
    LoadedSource source = loaded_source(std::move(frames));
    Studio studio;
    studio.source_path = "clip.gif";
    studio.frames = std::move(source.frames);
    studio.settings = std::move(source.settings);
    studio.crop_box = source.crop_box;
    return studio;
}

} // namespace vantelle::testing_support
