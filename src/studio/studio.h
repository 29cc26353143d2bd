#pragma once

#include "base/export_settings.h"
#include "frames/frame_memory.h"
#include "frames/rgba_cache.h"
#include "frames/source_frame.h"
#include "selection/crop_box.h"
#include "selection/crop_history.h"
#include "selection/frame_results.h"
#include "sources/source_kind.h"
#include "sources/video_loader.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace vantelle {

// The program's state: what the main window owns, minus on-screen pictures, timers and drags.
struct Studio {
    // The file loaded, or for an image sequence its folder or the first of the files chosen.
    std::optional<std::filesystem::path> source_path;
    // An image sequence's files, one per frame in order; empty after a GIF's or video's load.
    std::vector<std::filesystem::path> sequence_files;
    FrameList frames;
    int preview_index = 0;
    bool preview_running = false;
    std::optional<CropBox> crop_box;
    // The finished changes of the crop box since this source was loaded, to undo and redo.
    CropHistory crop_history;
    ExportSettings settings;
    // What the frames were decoded from, as the load read the file.
    SourceKind source_kind = SourceKind::Gif;
    // Set by a video load, none after a GIF's: the sampling and whether the frame cap cut it.
    std::optional<VideoRun> video;
    // What the estimate and export remember per frame of this source; every load starts afresh.
    // Shared, so that a copy of the studio keeps using what the original has learnt.
    std::shared_ptr<FrameResults> frame_results = std::make_shared<FrameResults>();
    // What one source's decoded frames may take in memory; the machine's own figure unless set.
    FrameBudget frame_budget;
    // Where the RGBA pictures made from the frames' compact forms are kept for reading again.
    // Each load makes a new one, which goes with the frames that use it.
    std::shared_ptr<RgbaCache> frame_cache = RgbaCache::make();
};

} // namespace vantelle
