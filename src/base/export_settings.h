#pragma once

#include "base/constants.h"

#include <string>

namespace vantelle {

// The settings of the main window. Text settings hold exactly what their control shows;
// each reader parses them where it needs a value (strictly or through safe_int/safe_float).
struct ExportSettings {
    std::string start_var = "0";
    std::string end_var = "0";
    std::string size_var = "1024";
    std::string columns_var{AUTO_COLUMNS};
    std::string fps_var = "10";
    std::string face_var = "ALL_SIDES";
    std::string script_type_var{SCRIPT_TYPE_TEXTURE_ANIM};
    std::string cull_mode_var{CULL_NONE};
    std::string cull_every_var = "2";
    std::string dup_threshold_var = "1.5";
    bool script_basic_var = true;
    bool script_pingpong_var = false;
    bool script_oneshot_var = false;
    bool split_var = false;
    std::string max_frames_per_atlas_var = "64";
    std::string video_sample_fps_var = "10";
    // Rounds the atlas height up to a power of two, as Second Life stores textures.
    bool pot_height_var = false;
    // Cuts every frame to the box all selected frames' visible pixels share, so that motion and
    // size changes survive in the cells.
    bool keep_motion_var = false;
};

} // namespace vantelle
