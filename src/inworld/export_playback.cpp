#include "inworld/export_playback.h"

#include "base/atomic_write.h"
#include "base/error.h"
#include "base/path_text.h"
#include "imaging/png_io.h"
#include "inworld/face_picture.h"
#include "inworld/mip_levels.h"
#include "scripts/upload_names.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vantelle {
namespace {

bool ends_with(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The file names directly in `folder`, sorted, without the hidden files of unfinished writes.
std::vector<std::string> folder_files(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        throw Error("Cannot read the export folder " + path_to_utf8(folder) + ": " +
                    error.message());
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : it) {
        const std::string name = path_to_utf8(entry.path().filename());
        if (entry.is_regular_file(error) && !is_temporary_file_name(name))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Error("Cannot open the script " + path_to_utf8(path.filename()) + ".");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PlayedTexture upload_named(const std::filesystem::path& folder,
                           const std::vector<std::string>& files, const std::string& texture_name,
                           const PlayOptions& options)
{
    std::vector<std::string> matches;
    for (const std::string& file : files)
        if (lower_case_extension(path_from_utf8(file)) == ".png" &&
            uploaded_texture_name(file) == texture_name)
            matches.push_back(file);
    if (matches.empty())
        throw Error(options.script_name + " uses the texture \"" + texture_name +
                    "\", but no PNG in the folder gets that name on upload.");
    if (matches.size() > 1)
        throw Error(options.script_name + " uses the texture \"" + texture_name +
                    "\", a name that both " + matches[0] + " and " + matches[1] +
                    " get on upload.");
    const Image atlas = read_png(folder / path_from_utf8(matches.front()));
    PlayedTexture played;
    played.texture_name = texture_name;
    played.file_name = matches.front();
    played.atlas = atlas.size();
    played.uploaded = uploaded_size(atlas.size(), options.max_side);
    played.texture = mip_level(upload_texture(atlas, options.max_side), options.mip_level);
    return played;
}

} // namespace

std::string chosen_script(const std::filesystem::path& folder, const std::string& requested)
{
    const std::vector<std::string> files = folder_files(folder);
    if (!requested.empty()) {
        if (std::find(files.begin(), files.end(), requested) == files.end())
            throw Error("There is no script " + requested + " in " + path_to_utf8(folder) + ".");
        return requested;
    }
    for (const std::string_view end :
         {"multi_atlas_controller.lsl", "basic_loop.lsl", "ping_pong.lsl", "one_shot.lsl"})
        for (const std::string& file : files)
            if (ends_with(file, end))
                return file;
    throw Error("There is no script of an export in " + path_to_utf8(folder) + ".");
}

ExportPlayback play_export(const std::filesystem::path& folder, const PlayOptions& options)
{
    PlayOptions chosen = options;
    chosen.script_name = chosen_script(folder, options.script_name);
    ExportPlayback playback;
    playback.mip_level = options.mip_level;
    playback.plan =
        read_script(read_text(folder / path_from_utf8(chosen.script_name)), chosen.script_name);
    // Checked before any picture is decoded: a bad level or span fails at once.
    playback.timeline = timeline(playback.plan, options.seconds);
    require_mip_level(options.mip_level);

    const std::vector<std::string> files = folder_files(folder);
    for (const ScriptedTexture& scripted : playback.plan.textures) {
        const bool known = std::any_of(
            playback.textures.begin(), playback.textures.end(),
            [&](const PlayedTexture& t) { return t.texture_name == scripted.texture_name; });
        if (!known)
            playback.textures.push_back(upload_named(folder, files, scripted.texture_name, chosen));
    }
    return playback;
}

const PlayedTexture& texture_of(const ExportPlayback& playback, const TimelineEntry& entry)
{
    for (const PlayedTexture& texture : playback.textures)
        if (texture.texture_name == entry.texture_name)
            return texture;
    throw Error("No texture \"" + entry.texture_name + "\" was uploaded.");
}

Image entry_picture(const ExportPlayback& playback, const TimelineEntry& entry,
                    std::optional<Size> face)
{
    const PlayedTexture& texture = texture_of(playback, entry);
    return face_picture(texture.texture, entry.window,
                        face.value_or(window_face_size(entry.window, texture.atlas)));
}

} // namespace vantelle
