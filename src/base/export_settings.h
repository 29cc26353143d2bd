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
    // Scales pixel art by the largest whole factor that fits, each pixel a block, so its edges
    // stay crisp.
    bool sharp_scaling_var = false;
    // Gives the fully transparent pixels of each cell the colour of the nearest visible one, so
    // that filtering and lossy compression blend no dark halo into the frame's edge.
    bool bleed_var = false;
    // Pixels kept free on every side of a frame inside its cell, filled with the frame's edge
    // continued outward, so smaller texture levels mix no neighbour into the frame (0 to 16).
    std::string cell_padding_var = "0";
    // Writes the atlas without alpha, the gaps between cells filled from their edges; heeded
    // only when every selected frame is fully opaque.
    bool opaque_atlas_var = false;
};

} // namespace vantelle
