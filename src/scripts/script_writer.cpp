#include "scripts/script_writer.h"

#include "base/atomic_write.h"
#include "base/error.h"
#include "base/lenient_parse.h"
#include "base/line_ends.h"
#include "base/path_text.h"
#include "base/setting_choices.h"
#include "scripts/lsl_values.h"
#include "scripts/manual_uv_script.h"
#include "scripts/multi_atlas_controller.h"
#include "scripts/texture_anim_script.h"

#include <cmath>
#include <limits>

namespace vantelle {

double playback_rate(const ExportSettings& settings)
{
    const double parsed = safe_float(settings.fps_var, 10.0);
    // std::max(0.1, NaN) would keep the NaN: compare so that NaN falls to the floor.
    const double rate = parsed > 0.1 ? parsed : 0.1;
    if (std::isinf(rate))
        throw Error("FPS must be a finite number.");
    // LSL floats are 32-bit: a larger literal reads as infinity in-world.
    if (rate > std::numeric_limits<float>::max())
        throw Error("FPS must be at most 3.4e38, the largest number an LSL script can hold.");
    return rate;
}

void check_playback_rate(const ExportSettings& settings, const std::vector<int>& atlas_frame_counts)
{
    const double rate = playback_rate(settings);
    // Only the texture-animation controller writes each atlas's duration into its script.
    if (atlas_frame_counts.size() < 2 || read_script_type(settings) != ScriptType::TextureAnim)
        return;
    for (const int count : atlas_frame_counts) {
        // A duration that prints as zero would switch the controller's timer off.
        if (lsl_duration(count, rate) == lsl_fixed(0.0, 4))
            throw Error("FPS " + settings.fps_var +
                        " is too high for the multi-atlas "
                        "controller: an atlas of " +
                        std::to_string(count) + (count == 1 ? " frame" : " frames") +
                        " would last less than 0.0001 seconds, which stops its timer. "
                        "Choose a lower FPS.");
    }
}

std::vector<ScriptFile> make_scripts(const std::string& stem,
                                     const std::vector<std::string>& atlas_names,
                                     const std::vector<ChunkLayout>& layouts,
                                     const ExportSettings& settings)
{
    std::vector<int> counts;
    for (const ChunkLayout& layout : layouts)
        counts.push_back(layout.count);
    check_playback_rate(settings, counts);
    const bool manual_uv = read_script_type(settings) == ScriptType::ManualUv;
    const std::string prefix = stem + (manual_uv ? "_manual_uv_" : "_");
    const auto single = manual_uv ? make_manual_uv_script : make_script;

    struct Planned {
        bool wanted;
        const char* file_suffix;
        const char* mode;
    };
    const Planned singles[] = {{settings.script_basic_var, "basic_loop.lsl", "basic"},
                               {settings.script_pingpong_var, "ping_pong.lsl", "pingpong"},
                               {settings.script_oneshot_var, "one_shot.lsl", "oneshot"}};

    std::vector<ScriptFile> scripts;
    for (const Planned& p : singles) {
        if (p.wanted)
            scripts.push_back(
                {prefix + p.file_suffix, single(p.mode, atlas_names, layouts, settings)});
    }
    // The controller follows the atlas count alone: the mode check buttons only pick the
    // single-atlas scripts, which cannot play a split export.
    if (atlas_names.size() > 1) {
        if (manual_uv)
            scripts.push_back(
                {prefix + "multi_atlas_controller.lsl",
                 make_manual_uv_multi_atlas_controller(atlas_names, layouts, settings)});
        else
            scripts.push_back({prefix + "multi_atlas_controller.lsl",
                               make_multi_atlas_controller(atlas_names, layouts, settings)});
    }
    return scripts;
}

std::vector<std::string> write_scripts(const std::filesystem::path& folder, const std::string& stem,
                                       const std::vector<std::string>& atlas_names,
                                       const std::vector<ChunkLayout>& layouts,
                                       const ExportSettings& settings)
{
    std::vector<std::string> written;
    for (const ScriptFile& script : make_scripts(stem, atlas_names, layouts, settings)) {
        // UTF-8 as it stands, no byte-order mark.
        write_file_atomically(folder / path_from_utf8(script.name),
                              with_platform_line_ends(script.text));
        written.push_back(script.name);
    }
    return written;
}

} // namespace vantelle
