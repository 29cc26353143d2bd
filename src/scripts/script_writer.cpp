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

namespace {

// The single-atlas scripts in the order they are written: the setting that ticks each, its file
// name after the family's prefix and the mode its builder takes.
struct SingleScript {
    bool ExportSettings::*wanted;
    const char* file_suffix;
    const char* mode;
};
constexpr SingleScript SINGLE_SCRIPTS[] = {
    {&ExportSettings::script_basic_var, "basic_loop.lsl", "basic"},
    {&ExportSettings::script_pingpong_var, "ping_pong.lsl", "pingpong"},
    {&ExportSettings::script_oneshot_var, "one_shot.lsl", "oneshot"}};
constexpr const char* CONTROLLER_SUFFIX = "multi_atlas_controller.lsl";

std::string script_prefix(const std::string& stem, const ExportSettings& settings)
{
    return stem + (read_script_type(settings) == ScriptType::ManualUv ? "_manual_uv_" : "_");
}

} // namespace

std::vector<std::string> script_file_names(const std::string& stem, std::size_t atlas_count,
                                           const ExportSettings& settings)
{
    const std::string prefix = script_prefix(stem, settings);
    std::vector<std::string> names;
    for (const SingleScript& single : SINGLE_SCRIPTS)
        if (settings.*single.wanted)
            names.push_back(prefix + single.file_suffix);
    if (atlas_count > 1)
        names.push_back(prefix + CONTROLLER_SUFFIX);
    return names;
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
    const std::string prefix = script_prefix(stem, settings);
    const auto single = manual_uv ? make_manual_uv_script : make_script;

    std::vector<ScriptFile> scripts;
    for (const SingleScript& s : SINGLE_SCRIPTS) {
        if (settings.*s.wanted)
            scripts.push_back(
                {prefix + s.file_suffix, single(s.mode, atlas_names, layouts, settings)});
    }
    // The controller follows the atlas count alone: the mode check buttons only pick the
    // single-atlas scripts, which cannot play a split export.
    if (atlas_names.size() > 1) {
        if (manual_uv)
            scripts.push_back({prefix + CONTROLLER_SUFFIX, make_manual_uv_multi_atlas_controller(
                                                               atlas_names, layouts, settings)});
        else
            scripts.push_back({prefix + CONTROLLER_SUFFIX,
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
