/*
 * Runs the play-as-sl command and reports what it found. run_play_as_sl first plays the export
 * through play_export and checks the timeline's length. It then creates the frames folder and
 * writes one PNG per timeline entry. Only after every picture is written does it print, either one
 * JSON object from playback_json or the upload lines on stderr and the timeline listing on stdout.
 * Entry i carries the same name from played_picture_name in the files, the JSON and the listing.
 * Each failing stage prints one line on stderr and returns 1.
 */
#include "cli/play_as_sl.h"

#include "base/error.h"

#include "base/failure_text.h"
#include "base/path_text.h"
#include "cli/cli_messages.h"
#include "cli/json_report.h"
#include "export/export.h"
#include "imaging/png_io.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace vantelle {
namespace {

nlohmann::ordered_json size_json(Size size)
{
    return {{"width", size.width}, {"height", size.height}};
}

// A value outside the listed kinds gives an empty text.
const char* kind_text(ScriptKind kind)
{
    switch (kind) {
    case ScriptKind::TextureAnim: return "llSetTextureAnim";
    case ScriptKind::Controller: return "multi-atlas controller";
    case ScriptKind::ManualUv: return "Manual UV";
    case ScriptKind::ManualUvController: return "Manual UV multi-atlas controller";
    }
    return "";
}

// What the upload does to a texture, for the user who has not paid for it yet.
std::string upload_line(const PlayedTexture& texture)
{
    std::string line = texture.file_name + ": " + std::to_string(texture.atlas.width) + " x " +
                       std::to_string(texture.atlas.height) + " uploads as " +
                       std::to_string(texture.uploaded.width) + " x " +
                       std::to_string(texture.uploaded.height);
    // Only positive losses are named. For example, a 2048 x 1500 atlas uploaded as 2048 x 1024
    // gives ", 476 rows lost", while a side that grows on upload adds nothing.
    const int rows_lost = texture.atlas.height - texture.uploaded.height;
    const int columns_lost = texture.atlas.width - texture.uploaded.width;
    if (rows_lost > 0)
        line += ", " + std::to_string(rows_lost) + " rows lost";
    if (columns_lost > 0)
        line += ", " + std::to_string(columns_lost) + " columns lost";
    return line;
}

const char* mode_text(AnimMode mode)
{
    switch (mode) {
    case AnimMode::Loop: return "loop";
    case AnimMode::PingPong: return "ping-pong";
    case AnimMode::OneShot: return "one-shot";
    }
    return "";
}

// What the script asks of each texture, in the order it plays them.
nlohmann::ordered_json plays_json(const ScriptPlan& plan)
{
    // Entries follow the plan's order. A texture without a duration gets null rather than a
    // number.
    nlohmann::ordered_json plays = nlohmann::ordered_json::array();
    for (const ScriptedTexture& t : plan.textures)
        plays.push_back({{"texture", t.texture_name},
                         {"mode", mode_text(t.anim.mode)},
                         {"columns", t.anim.sizex},
                         {"rows", t.anim.sizey},
                         {"start", t.anim.start},
                         {"frames", t.anim.length},
                         {"rate", t.anim.rate},
                         {"sleep_before", t.sleep_before_anim},
                         {"duration", t.duration ? nlohmann::ordered_json(*t.duration)
                                                 : nlohmann::ordered_json()}});
    return plays;
}

} // namespace

std::string played_picture_name(std::size_t index)
{
    char name[32];
    // %04zu pads to four digits, so index 12 gives frame_0012.png. A larger index makes the name
    // longer rather than cutting it, and 32 bytes hold any size_t.
    std::snprintf(name, sizeof name, "frame_%04zu.png", index);
    return name;
}

std::string timeline_line(const TimelineEntry& entry, const std::string& picture_name)
{
    char numbers[160];
    // A negative frame marks an entry that shows the whole texture, so it gets no frame number and
    // no window.
    if (entry.frame < 0)
        std::snprintf(numbers, sizeof numbers, "%9.3f s  whole texture", entry.time);
    else
        std::snprintf(numbers, sizeof numbers, "%9.3f s  frame %3d  window %.4f,%.4f %.4f x %.4f",
                      entry.time, entry.frame, entry.window.left, entry.window.top,
                      entry.window.width, entry.window.height);
    // Only the texture name goes through terminal_safe; the picture name is built from digits
    // alone.
    return std::string(numbers) + "  " + terminal_safe(entry.texture_name) + "  " + picture_name;
}

nlohmann::ordered_json playback_json(const std::filesystem::path& folder,
                                     const ExportPlayback& playback, double seconds)
{
    nlohmann::ordered_json textures = nlohmann::ordered_json::array();
    for (const PlayedTexture& t : playback.textures) {
        // A frame's pixels before and after upload: the upload squeezes or stretches each cell.
        nlohmann::ordered_json cell;
        // The cell comes from the first plan entry with the same texture name, and the null test
        // keeps later matches from replacing it. For example, a 2048 x 1024 atlas with 8 columns
        // and 4 rows, uploaded as 1024 x 1024, gives 256 x 256 cells in the atlas and 128 x 256
        // after upload. A texture the plan never names keeps a null cell.
        for (const ScriptedTexture& s : playback.plan.textures)
            if (s.texture_name == t.texture_name && cell.is_null())
                cell = {{"atlas_width", double(t.atlas.width) / s.anim.sizex},
                        {"atlas_height", double(t.atlas.height) / s.anim.sizey},
                        {"uploaded_width", double(t.uploaded.width) / s.anim.sizex},
                        {"uploaded_height", double(t.uploaded.height) / s.anim.sizey}};
        textures.push_back({{"name", t.texture_name},
                            {"file", t.file_name},
                            {"atlas", size_json(t.atlas)},
                            {"uploaded", size_json(t.uploaded)},
                            {"mip", size_json(t.texture.size())},
                            {"rows_lost", std::max(0, t.atlas.height - t.uploaded.height)},
                            {"columns_lost", std::max(0, t.atlas.width - t.uploaded.width)},
                            {"cell", cell}});
    }
    nlohmann::ordered_json timeline = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < playback.timeline.size(); ++i) {
        const TimelineEntry& e = playback.timeline[i];
        timeline.push_back(
            {{"time", e.time},
             {"texture", e.texture_name},
             {"frame", e.frame < 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(e.frame)},
             {"window",
              {{"left", e.window.left},
               {"top", e.window.top},
               {"width", e.window.width},
               {"height", e.window.height}}},
             {"picture", played_picture_name(i)}});
    }
    const int face = playback.plan.face;
    return {{"folder", path_to_utf8(folder)},
            {"script", playback.plan.script_name},
            {"kind", kind_text(playback.plan.kind)},
            {"face", face == ALL_SIDES_FACE ? nlohmann::ordered_json("ALL_SIDES")
                                            : nlohmann::ordered_json(face)},
            {"mip_level", playback.mip_level},
            {"seconds", seconds},
            {"plays", plays_json(playback.plan)},
            {"textures", textures},
            {"timeline", timeline}};
}

int run_play_as_sl(const std::filesystem::path& folder, const PlayOptions& options,
                   const std::filesystem::path& frames_folder, bool json)
{
    ExportPlayback playback;
    try {
        playback = play_export(folder, options);
        // The limit is checked inside the playing step. An over-long span is therefore reported as
        // "Could not play:" before the folder is created or any picture is written.
        if (playback.timeline.size() > MAX_PLAYED_PICTURES)
            throw Error("The face changes " + std::to_string(playback.timeline.size()) +
                        " times in that span, and at most " + std::to_string(MAX_PLAYED_PICTURES) +
                        " pictures are written; ask for fewer --seconds.");
    } catch (const std::exception& e) {
        std::cerr << failure_line("Could not play:", path_to_utf8(folder),
                                  failure_text(e, "play the export"))
                  << "\n";
        return 1;
    }
    try {
        // If writing fails part way, the pictures already written stay and the run returns 1
        // without printing the timeline.
        create_output_folder(frames_folder);
        // Each picture goes through the atomic writer: a stopped run leaves whole files only.
        for (std::size_t i = 0; i < playback.timeline.size(); ++i)
            write_png(entry_picture(playback, playback.timeline[i]),
                      frames_folder / played_picture_name(i));
    } catch (const std::exception& e) {
        std::cerr << failure_line("Could not write the pictures:", path_to_utf8(frames_folder),
                                  failure_text(e, "write the pictures"))
                  << "\n";
        return 1;
    }
    if (json) {
        // With --json, stdout holds the one object and nothing is printed on stderr.
        std::cout << one_line_json(playback_json(folder, playback, options.seconds)) << "\n";
        return 0;
    }
    // Upload lines go to stderr, so stdout holds only the timeline listing, one line per written
    // picture.
    for (const PlayedTexture& texture : playback.textures)
        std::cerr << terminal_safe(upload_line(texture)) << "\n";
    for (std::size_t i = 0; i < playback.timeline.size(); ++i)
        std::cout << timeline_line(playback.timeline[i], played_picture_name(i)) << "\n";
    return 0;
}

} // namespace vantelle
