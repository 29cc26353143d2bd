/*
 * Declares the setting flags the command-line tool shares and copies their parsed values into a
 * Studio. add_setting_flags registers CLI11 options that store into SettingFlags fields. Text
 * options stay empty optionals when not given, and switches hold counts. apply_setting_flags then
 * writes only what was given over studio.settings. It checks frame indices against studio.frames
 * as they stand, so the frames need to be loaded first.
 */
#include "cli/cli_settings.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/lenient_parse.h"
#include "cli/choice_option.h"
#include "studio/studio_operations.h"

#include <CLI/CLI.hpp>

#include <sstream>
#include <vector>

namespace vantelle {
namespace {

template <std::size_t N>
std::vector<std::string> texts_of(const std::array<std::string_view, N>& choices)
{
    // The string_views are copied into strings because add_choice_option takes
    // std::vector<std::string>.
    return {choices.begin(), choices.end()};
}

std::vector<std::string> atlas_size_choices()
{
    std::vector<std::string> out;
    // Sizes are written as plain decimal text, the same text size_var holds, so a matched choice
    // can be stored directly.
    for (int size : SUPPORTED_ATLAS_SIZES)
        out.push_back(std::to_string(size));
    return out;
}

// The frame-range boxes offer "0" to the last index, written exactly that way.
void check_frame_choice(const std::string& text, const char* flag, std::size_t frame_count)
{
    // The text is compared, not the number, so "01" or "+1" is rejected even though its value is
    // in range.
    for (std::size_t i = 0; i < frame_count; ++i)
        if (text == std::to_string(i))
            return;
    // With 10 frames, the message reads "0 to 9".
    throw UsageError(std::string(flag) + ": \"" + text +
                     "\" is not one of the frame indices 0 to " + std::to_string(frame_count - 1));
}

CropBox parse_crop(const std::string& text)
{
    std::vector<long long> values;
    std::stringstream parts(text);
    std::string part;
    try {
        // getline splits at each comma: "1,2,3,4" gives four values, while "1,2,3," gives only
        // three and fails the count check.
        while (std::getline(parts, part, ','))
            values.push_back(parse_strict_int(part, "--crop"));
    } catch (const Error&) {
        // Any part that is not a whole number clears the values, so every malformed crop produces
        // the same usage message.
        values.clear();
    }
    if (values.size() != 4)
        throw UsageError("--crop: expected four whole numbers L,T,R,B, got \"" + text + "\"");
    auto to_int = [](long long v) {
        // Clamping to ±1e9 keeps the cast to int well-defined; validate_crop_box then judges
        // whether the box fits.
        return static_cast<int>(std::clamp<long long>(v, -1'000'000'000, 1'000'000'000));
    };
    return {to_int(values[0]), to_int(values[1]), to_int(values[2]), to_int(values[3])};
}

} // namespace

void add_setting_flags(CLI::App& command, SettingFlags& flags, bool per_source)
{
    // The help's defaults are a fresh window's, read from the settings themselves.
    const ExportSettings defaults;
    // These options only exist on commands given per_source, because they concern one source's
    // frames.
    if (per_source) {
        command.add_option("--start", flags.start, "Start frame (default 0)")->type_name("FRAME");
        command.add_option("--end", flags.end, "End frame (default: the last)")->type_name("FRAME");
        command.add_option("--fps", flags.fps, "FPS / LSL speed (default: from the source)")
            ->type_name("FPS");
        command
            .add_option("--crop", flags.crop,
                        "Crop box L,T,R,B in source pixels (default: the whole frame)")
            ->type_name("L,T,R,B");
    }
    // Each choice option stores the canonical text, so the assignments in apply_setting_flags copy
    // it unchanged.
    add_choice_option(command, "--atlas-size", flags.atlas_size, "Atlas size", atlas_size_choices(),
                      defaults.size_var)
        ->type_name("SIZE");
    add_choice_option(command, "--columns", flags.columns, "Columns", texts_of(SUPPORTED_COLUMNS),
                      defaults.columns_var)
        ->type_name("COLUMNS");
    add_choice_option(command, "--face", flags.face, "SL face", texts_of(SL_FACES),
                      defaults.face_var)
        ->type_name("FACE");
    add_choice_option(command, "--script-type", flags.script_type, "Script type",
                      texts_of(SCRIPT_TYPES), defaults.script_type_var)
        ->type_name("TYPE");
    add_choice_option(command, "--cull", flags.cull, "Cull mode", texts_of(CULL_MODES),
                      defaults.cull_mode_var)
        ->type_name("MODE");
    command
        .add_option("--every", flags.every,
                    "Every X, for cull mode \"Keep every X frame\" (default " +
                        defaults.cull_every_var + ")")
        ->type_name("X");
    command
        .add_option("--threshold", flags.threshold,
                    "Duplicate threshold, for cull mode \"Adaptive duplicate removal\" "
                    "(default " +
                        defaults.dup_threshold_var + ")")
        ->type_name("THRESHOLD");
    // The negated form lets a user turn off a script that is on by default; apply_setting_flags
    // reads the sign of flags.basic.
    command.add_flag("--basic,!--no-basic", flags.basic,
                     "Write the basic loop script, or do not (default: written)");
    command.add_flag("--ping-pong", flags.ping_pong, "Write the ping-pong script");
    command.add_flag("--one-shot", flags.one_shot, "Write the one-shot script");
    command.add_flag("--split", flags.split, "Split into multiple atlases");
    command.add_flag("--pot", flags.pot,
                     "Power-of-two atlas height, so Second Life keeps every pixel on upload");
    command.add_flag("--keep-motion", flags.keep_motion,
                     "Keep motion: cut every frame to the box all frames share");
    command
        .add_option("--max-frames", flags.max_frames,
                    "Max frames per atlas (default " + defaults.max_frames_per_atlas_var + ")")
        ->type_name("N");
    command.add_flag(
        "--sharp", flags.sharp,
        "Pixel art (sharp scaling): enlarge frames by whole factors, pixels kept square");
    command.add_flag("--bleed", flags.bleed,
                     "Bleed colour into transparency, so edges get no dark halo in Second Life");
    command
        .add_option("--padding", flags.padding,
                    "Cell padding in pixels, 0 to 16, filled with the frame's edge (default " +
                        defaults.cell_padding_var + ")")
        ->type_name("N");
    command.add_flag("--opaque", flags.opaque,
                     "Opaque atlas: written without alpha when every selected frame is opaque");
}

void apply_setting_flags(Studio& studio, const SettingFlags& flags)
{
    ExportSettings& s = studio.settings;
    if (flags.start) {
        // Checked before the assignment, so a bad index throws UsageError and leaves start_var as
        // it was.
        check_frame_choice(*flags.start, "--start", studio.frames.size());
        s.start_var = *flags.start;
    }
    if (flags.end) {
        check_frame_choice(*flags.end, "--end", studio.frames.size());
        s.end_var = *flags.end;
    }
    // Only options that were given overwrite a setting; the rest keep the studio's current text.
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
    // every, threshold, max_frames and padding are copied as typed text; nothing here checks their
    // range.
    assign(s.cull_every_var, flags.every);
    assign(s.dup_threshold_var, flags.threshold);
    assign(s.max_frames_per_atlas_var, flags.max_frames);
    assign(s.cell_padding_var, flags.padding);
    // Zero means neither --basic nor --no-basic was given and the setting stays; a positive count
    // turns it on, a negative one off.
    if (flags.basic != 0)
        s.script_basic_var = flags.basic > 0;
    // These switches can only turn an option on; a setting that is already on stays on.
    s.script_pingpong_var = s.script_pingpong_var || flags.ping_pong;
    s.script_oneshot_var = s.script_oneshot_var || flags.one_shot;
    s.split_var = s.split_var || flags.split;
    s.pot_height_var = s.pot_height_var || flags.pot;
    s.keep_motion_var = s.keep_motion_var || flags.keep_motion;
    s.sharp_scaling_var = s.sharp_scaling_var || flags.sharp;
    s.bleed_var = s.bleed_var || flags.bleed;
    s.opaque_atlas_var = s.opaque_atlas_var || flags.opaque;
    if (flags.crop) {
        // crop_box is set first because validate_crop_box reads the box from the studio.
        studio.crop_box = parse_crop(*flags.crop);
        validate_crop_box(studio);
    }
}

} // namespace vantelle
