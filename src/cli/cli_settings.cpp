#include "cli/cli_settings.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/lenient_parse.h"
#include "studio/studio_operations.h"

#include <CLI/CLI.hpp>

#include <sstream>
#include <vector>

namespace vantelle {
namespace {

template <std::size_t N>
std::vector<std::string> texts_of(const std::array<std::string_view, N>& choices)
{
    return {choices.begin(), choices.end()};
}

std::vector<std::string> atlas_size_choices()
{
    std::vector<std::string> out;
    for (int size : SUPPORTED_ATLAS_SIZES)
        out.push_back(std::to_string(size));
    return out;
}

// The frame-range boxes offer "0" to the last index, written exactly that way.
void check_frame_choice(const std::string& text, const char* flag, std::size_t frame_count)
{
    for (std::size_t i = 0; i < frame_count; ++i)
        if (text == std::to_string(i))
            return;
    throw UsageError(std::string(flag) + ": \"" + text +
                     "\" is not one of the frame indices 0 to " + std::to_string(frame_count - 1));
}

CropBox parse_crop(const std::string& text)
{
    std::vector<long long> values;
    std::stringstream parts(text);
    std::string part;
    try {
        while (std::getline(parts, part, ','))
            values.push_back(parse_strict_int(part, "--crop"));
    } catch (const Error&) {
        values.clear();
    }
    if (values.size() != 4)
        throw UsageError("--crop: expected four whole numbers L,T,R,B, got \"" + text + "\"");
    auto to_int = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, -1'000'000'000, 1'000'000'000));
    };
    return {to_int(values[0]), to_int(values[1]), to_int(values[2]), to_int(values[3])};
}

} // namespace

void add_setting_flags(CLI::App& command, SettingFlags& flags, bool per_source)
{
    if (per_source) {
        command.add_option("--start", flags.start, "Start frame (default 0)");
        command.add_option("--end", flags.end, "End frame (default: the last)");
        command.add_option("--fps", flags.fps, "FPS / LSL speed (default: from the source)");
        command.add_option("--crop", flags.crop, "Crop box L,T,R,B in source pixels");
    }
    command.add_option("--atlas-size", flags.atlas_size, "Atlas size")
        ->check(CLI::IsMember(atlas_size_choices()));
    command.add_option("--columns", flags.columns, "Columns")
        ->check(CLI::IsMember(texts_of(SUPPORTED_COLUMNS)));
    command.add_option("--face", flags.face, "SL face")->check(CLI::IsMember(texts_of(SL_FACES)));
    command.add_option("--script-type", flags.script_type, "Script type")
        ->check(CLI::IsMember(texts_of(SCRIPT_TYPES)));
    command.add_option("--cull", flags.cull, "Cull mode")
        ->check(CLI::IsMember(texts_of(CULL_MODES)));
    command.add_option("--every", flags.every, "Every X (cull mode \"Keep every X frame\")");
    command.add_option("--threshold", flags.threshold,
                       "Duplicate threshold (cull mode \"Adaptive duplicate removal\")");
    command.add_flag("--basic,!--no-basic", flags.basic, "Write the basic loop script (default)");
    command.add_flag("--ping-pong", flags.ping_pong, "Write the ping-pong script");
    command.add_flag("--one-shot", flags.one_shot, "Write the one-shot script");
    command.add_flag("--split", flags.split, "Split into multiple atlases");
    command.add_flag("--pot", flags.pot,
                     "Power-of-two atlas height, so Second Life keeps every pixel on upload");
    command.add_flag("--keep-motion", flags.keep_motion,
                     "Keep motion: cut every frame to the box all frames share");
    command.add_option("--max-frames", flags.max_frames, "Max frames per atlas (default 64)");
}

void apply_setting_flags(Studio& studio, const SettingFlags& flags)
{
    ExportSettings& s = studio.settings;
    if (flags.start) {
        check_frame_choice(*flags.start, "--start", studio.frames.size());
        s.start_var = *flags.start;
    }
    if (flags.end) {
        check_frame_choice(*flags.end, "--end", studio.frames.size());
        s.end_var = *flags.end;
    }
    auto assign = [](std::string& var, const std::optional<std::string>& value) {
        if (value)
            var = *value;
    };
    assign(s.fps_var, flags.fps);
    assign(s.size_var, flags.atlas_size);
    assign(s.columns_var, flags.columns);
    assign(s.face_var, flags.face);
    assign(s.script_type_var, flags.script_type);
    assign(s.cull_mode_var, flags.cull);
    assign(s.cull_every_var, flags.every);
    assign(s.dup_threshold_var, flags.threshold);
    assign(s.max_frames_per_atlas_var, flags.max_frames);
    if (flags.basic != 0)
        s.script_basic_var = flags.basic > 0;
    s.script_pingpong_var = s.script_pingpong_var || flags.ping_pong;
    s.script_oneshot_var = s.script_oneshot_var || flags.one_shot;
    s.split_var = s.split_var || flags.split;
    s.pot_height_var = s.pot_height_var || flags.pot;
    s.keep_motion_var = s.keep_motion_var || flags.keep_motion;
    if (flags.crop) {
        studio.crop_box = parse_crop(*flags.crop);
        validate_crop_box(studio);
    }
}

} // namespace vantelle
