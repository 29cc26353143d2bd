/*
 * Reads an export back and plays it, whether its files were written to a folder or made in memory;
 * both sit behind ExportFiles, so script choice, script reading and texture lookup run the same
 * way for either. play_files picks the script with chosen_script, reads its plan, builds the
 * timeline and checks the mip level, then uploads each texture the plan names once, in first-use
 * order, by matching PNG names to their upload names. texture_of and entry_picture then turn one
 * timeline entry into the picture its face shows.
 */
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

// The size check comes first so the offset passed to compare cannot wrap below zero on a short
// text.
bool ends_with(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The file names directly in `folder`, sorted, without the hidden files of unfinished writes.
std::vector<std::string> folder_files(const std::filesystem::path& folder)
{
    // The error_code overload turns a missing or unreadable folder into an Error naming it,
    // instead of a filesystem exception.
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        throw Error("Cannot read the export folder " + path_to_utf8(folder) + ": " +
                    error.message());
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : it) {
        const std::string name = path_to_utf8(entry.path().filename());
        // An entry whose status cannot be read counts as not a regular file and is skipped, as are
        // folders.
        if (entry.is_regular_file(error) && !is_temporary_file_name(name))
            names.push_back(name);
    }
    // Sorted so that the name-order search of chosen_script, and the two files an upload clash
    // names, come out the same on every run.
    std::sort(names.begin(), names.end());
    return names;
}

// The files of an export as a playback reads them: written to a folder, or made in memory.
class ExportFiles {
public:
    virtual ~ExportFiles() = default;
    // The file names, sorted.
    virtual const std::vector<std::string>& names() const = 0;
    // Where the files are, as messages name it.
    virtual std::string place() const = 0;
    virtual std::string script_text(const std::string& name) const = 0;
    virtual Image atlas(const std::string& name) const = 0;
};

// Lists the folder once, on construction; later reads open files by name under it, so a file added
// afterwards is not in names().
class FolderFiles final : public ExportFiles {
public:
    explicit FolderFiles(std::filesystem::path folder)
        : folder_(std::move(folder)), names_(folder_files(folder_))
    {
    }
    const std::vector<std::string>& names() const override { return names_; }
    std::string place() const override { return path_to_utf8(folder_); }
    std::string script_text(const std::string& name) const override
    {
        std::ifstream in(folder_ / path_from_utf8(name), std::ios::binary);
        if (!in)
            throw Error("Cannot open the script " + name + ".");
        // The whole file as bytes; binary mode keeps line endings as written.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    Image atlas(const std::string& name) const override
    {
        return read_png(folder_ / path_from_utf8(name));
    }

private:
    std::filesystem::path folder_;
    std::vector<std::string> names_;
};

// Holds a reference to `made`, which must outlive it; each use here lives only for one call. Atlas
// and script names are merged and sorted like a folder listing, so the same rules pick the same
// files.
class MadeFiles final : public ExportFiles {
public:
    explicit MadeFiles(const MadeExport& made) : made_(made)
    {
        for (const MadeAtlas& atlas : made.atlases)
            names_.push_back(atlas.name);
        for (const ScriptFile& script : made.scripts)
            names_.push_back(script.name);
        std::sort(names_.begin(), names_.end());
    }
    const std::vector<std::string>& names() const override { return names_; }
    std::string place() const override { return "the export"; }
    std::string script_text(const std::string& name) const override
    {
        // The first script of that name wins when two share it.
        for (const ScriptFile& script : made_.scripts)
            if (script.name == name)
                return script.text;
        throw Error("There is no script " + name + " in the export.");
    }
    Image atlas(const std::string& name) const override
    {
        for (const MadeAtlas& atlas : made_.atlases)
            if (atlas.name == name)
                return atlas.picture;
        throw Error("There is no atlas " + name + " in the export.");
    }

private:
    const MadeExport& made_;
    std::vector<std::string> names_;
};

// Matches each PNG by the name it gets on upload, not by its file name; none or two or more
// matches throw, naming the script from `options`.
PlayedTexture upload_named(const ExportFiles& files, const std::string& texture_name,
                           const PlayOptions& options)
{
    std::vector<std::string> matches;
    for (const std::string& file : files.names())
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
    // Decoded only after the match is known to be unique.
    const Image atlas = files.atlas(matches.front());
    PlayedTexture played;
    played.texture_name = texture_name;
    played.file_name = matches.front();
    played.atlas = atlas.size();
    played.uploaded = uploaded_size(atlas.size(), options.max_side);
    // The upload result halved options.mip_level times: level 2 of an uploaded 512 x 512 gives 128
    // x 128.
    played.texture = mip_level(upload_texture(atlas, options.max_side), options.mip_level);
    return played;
}

// Each ending is tried over every name before the next ending, so a controller wins even when a
// basic loop sorts first: of a_basic_loop.lsl and b_multi_atlas_controller.lsl, the second is
// returned.
std::string chosen_script(const ExportFiles& files, const std::string& requested)
{
    const std::vector<std::string>& names = files.names();
    if (!requested.empty()) {
        // A requested name must be an exact entry of the listing.
        if (std::find(names.begin(), names.end(), requested) == names.end())
            throw Error("There is no script " + requested + " in " + files.place() + ".");
        return requested;
    }
    for (const std::string_view end :
         {"multi_atlas_controller.lsl", "basic_loop.lsl", "ping_pong.lsl", "one_shot.lsl"})
        for (const std::string& name : names)
            if (ends_with(name, end))
                return name;
    throw Error("There is no script of an export in " + files.place() + ".");
}

ExportPlayback play_files(const ExportFiles& files, const PlayOptions& options)
{
    // A copy carries the chosen name, so upload errors name the script actually played.
    PlayOptions chosen = options;
    chosen.script_name = chosen_script(files, options.script_name);
    ExportPlayback playback;
    playback.mip_level = options.mip_level;
    playback.plan = read_script(files.script_text(chosen.script_name), chosen.script_name);
    // Checked before any picture is decoded: a bad level or span fails at once.
    playback.timeline = timeline(playback.plan, options.seconds);
    require_mip_level(options.mip_level);

    // A texture name the plan lists more than once is uploaded only once, at its first use.
    for (const ScriptedTexture& scripted : playback.plan.textures) {
        const bool known = std::any_of(
            playback.textures.begin(), playback.textures.end(),
            [&](const PlayedTexture& t) { return t.texture_name == scripted.texture_name; });
        if (!known)
            playback.textures.push_back(upload_named(files, scripted.texture_name, chosen));
    }
    return playback;
}

} // namespace

std::string chosen_script(const std::filesystem::path& folder, const std::string& requested)
{
    return chosen_script(FolderFiles(folder), requested);
}

std::string chosen_script(const MadeExport& made, const std::string& requested)
{
    return chosen_script(MadeFiles(made), requested);
}

ScriptPlan made_script_plan(const MadeExport& made, const std::string& script_name)
{
    // Throws through MadeFiles::script_text when `made` has no script of that name.
    return read_script(MadeFiles(made).script_text(script_name), script_name);
}

ExportPlayback play_export(const std::filesystem::path& folder, const PlayOptions& options)
{
    return play_files(FolderFiles(folder), options);
}

ExportPlayback play_export(const MadeExport& made, const PlayOptions& options)
{
    return play_files(MadeFiles(made), options);
}

const PlayedTexture& texture_of(const ExportPlayback& playback, const TimelineEntry& entry)
{
    // The first texture of that name; an entry naming one that was never uploaded throws.
    for (const PlayedTexture& texture : playback.textures)
        if (texture.texture_name == entry.texture_name)
            return texture;
    throw Error("No texture \"" + entry.texture_name + "\" was uploaded.");
}

Image entry_picture(const ExportPlayback& playback, const TimelineEntry& entry,
                    std::optional<Size> face)
{
    const PlayedTexture& texture = texture_of(playback, entry);
    // Without a face size, the picture takes the window's size in the exported atlas rather than
    // in the uploaded texture, so a scaled-down upload or a deep mip level is stretched back to
    // the drawn frame size.
    return face_picture(texture.texture, entry.window,
                        face.value_or(window_face_size(entry.window, texture.atlas)));
}

} // namespace vantelle
