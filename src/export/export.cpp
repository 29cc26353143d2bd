#include "export/export.h"

#include "atlas/atlas_builder.h"
#include "atlas/grid_check.h"
#include "atlas/layout_solver.h"
#include "base/atomic_write.h"
#include "base/error.h"
#include "base/path_text.h"
#include "base/write_failure.h"
#include "imaging/png_io.h"
#include "scripts/script_writer.h"
#include "scripts/upload_names.h"
#include "studio/studio_operations.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace vantelle {

namespace {

// No write of ours leaves its temporary file untouched for this long while it runs: one older
// was left by an export that was killed.
constexpr std::chrono::seconds STALE_TEMPORARY_AGE{10 * 60};

// The atlas of `chunk` encoded ahead, if it was, for exactly these frames, grid and cells.
const std::string* encoded_atlas(const MadeAhead* made_ahead, const FrameList& chunk,
                                 const AtlasGrid& grid, const CellRecipe& recipe)
{
    if (!made_ahead)
        return nullptr;
    std::vector<int> frames;
    for (const FramePtr& frame : chunk)
        frames.push_back(frame->original_index);
    return made_ahead->find_atlas(frames, grid, recipe);
}

// The grid of `chunk` in an export planned as `plan`.
AtlasGrid chunk_grid(const Studio& studio, const ExportPlan& plan, const FrameList& chunk)
{
    return atlas_grid(static_cast<int>(chunk.size()), plan.trimmed,
                      read_layout_settings(studio.settings));
}

// The atlas of `chunk` as it is written: built, and filled out when the plan is opaque.
Image chunk_atlas(const Studio& studio, const ExportPlan& plan, const FrameList& chunk,
                  const AtlasGrid& grid, const MadeAhead* made_ahead)
{
    BuiltAtlas atlas =
        build_atlas(chunk, plan.trimmed, studio.settings, studio.crop_box, plan.motion, made_ahead);
    if (plan.opaque)
        fill_for_opaque(atlas.image, grid, chunk.size());
    return std::move(atlas.image);
}

ChunkLayout chunk_layout(const AtlasGrid& grid, const FrameList& chunk)
{
    return {grid.layout.cols, grid.layout.rows, static_cast<int>(chunk.size())};
}

} // namespace

void create_output_folder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        throw Error("Could not create the folder " + path_to_utf8(folder) + ": " +
                    why_folder_not_created(folder, error) + ".");
}

std::string export_stem(const std::filesystem::path& source)
{
    std::error_code error;
    if (std::filesystem::is_directory(source, error)) {
        // A folder's name is whole, dots and all; "." and "frames/" are named by the folder
        // they mean.
        std::filesystem::path folder = std::filesystem::absolute(source, error).lexically_normal();
        while (folder.filename().empty() && folder.has_relative_path())
            folder = folder.parent_path();
        std::string stem = path_to_utf8(folder.filename());
        std::replace(stem.begin(), stem.end(), ' ', '_');
        return stem;
    }
    std::string stem = path_to_utf8(source.filename());
    // Only the last extension goes; a name that only begins with a dot has none.
    const std::size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot != 0)
        stem.erase(dot);
    std::replace(stem.begin(), stem.end(), ' ', '_');
    return stem;
}

std::string atlas_file_name(const std::string& stem, Size atlas, int index, int atlas_count)
{
    std::string suffix;
    if (atlas_count > 1) {
        const std::string number = std::to_string(index + 1);
        suffix = "_part_" + std::string(number.size() < 2 ? 1 : 0, '0') + number;
    }
    return stem + "_sl_atlas_" + std::to_string(atlas.width) + "x" + std::to_string(atlas.height) +
           suffix + ".png";
}

ExportPlan plan_export(const Studio& studio)
{
    ExportPlan plan;
    const FrameList selected = selected_source_frames(studio);
    if (selected.empty())
        throw Error("No frames selected after culling.");
    plan.chunks = make_chunks(selected, studio.settings);

    // Every chunk shares the cell shape of the whole selection, so its cells keep one shape.
    FrameResults* remembered = studio.frame_results.get();
    plan.trimmed = cell_source_size(selected, studio.settings, studio.crop_box, remembered);
    if (studio.settings.keep_motion_var)
        plan.motion = motion_box(selected, studio.crop_box, remembered);
    // A frame with transparency would lose it, so the setting waits for an opaque selection.
    plan.opaque = studio.settings.opaque_atlas_var && every_frame_opaque(selected);

    // Checked before any file is written, so settings that cannot play leave nothing
    // half-exported.
    std::vector<int> counts;
    for (const FrameList& chunk : plan.chunks)
        counts.push_back(static_cast<int>(chunk.size()));
    check_playback_rate(studio.settings, counts);
    if (const std::optional<std::string> problem =
            chunks_grid_problem(plan.chunks, plan.trimmed, read_layout_settings(studio.settings),
                                studio.settings.split_var))
        throw Error(*problem);
    return plan;
}

std::vector<std::string> export_to(const Studio& studio, const std::filesystem::path& folder,
                                   const std::string& stem, const TaskToken& task,
                                   const MadeAhead* made_ahead)
{
    // Every refusal comes before the folder is made, so a refused export leaves no trace.
    const ExportPlan plan = plan_export(studio);
    task.stop_if_requested();
    create_output_folder(folder);
    const std::vector<FrameList>& chunks = plan.chunks;
    const int total = static_cast<int>(chunks.size());

    task.report(TaskStepKind::AtlasesWritten, 0, total);
    std::vector<std::string> atlas_names;
    std::vector<ChunkLayout> layouts;
    // Stopped only between whole files, so each name holds the old file or this export's.
    const auto stop_if_requested = [&] {
        if (task.stop_requested())
            throw Cancelled(atlas_names);
    };
    for (int i = 0; i < total; ++i) {
        stop_if_requested();
        const FrameList& chunk = chunks[static_cast<std::size_t>(i)];
        const AtlasGrid grid = chunk_grid(studio, plan, chunk);
        const std::string name = atlas_file_name(stem, grid.size, i, total);
        const std::filesystem::path path = folder / path_from_utf8(name);
        // Atlases encoded ahead keep their alpha; an opaque one is filled and encoded here.
        const std::string* png =
            plan.opaque ? nullptr
                        : encoded_atlas(made_ahead, chunk, grid,
                                        grid_cell_recipe(grid, studio.crop_box, plan.motion,
                                                         cell_aids(studio.settings)));
        if (png)
            write_file_atomically(path, *png);
        else if (plan.opaque)
            write_opaque_png(chunk_atlas(studio, plan, chunk, grid, made_ahead), path);
        else
            write_png(chunk_atlas(studio, plan, chunk, grid, made_ahead), path);
        atlas_names.push_back(name);
        layouts.push_back(chunk_layout(grid, chunk));
        task.report(TaskStepKind::AtlasesWritten, i + 1, total);
    }
    stop_if_requested();

    std::vector<std::string> written = atlas_names;
    const std::vector<std::string> scripts =
        write_scripts(folder, stem, atlas_names, layouts, studio.settings);
    written.insert(written.end(), scripts.begin(), scripts.end());

    std::vector<std::filesystem::path> paths;
    for (const std::string& name : written)
        paths.push_back(folder / path_from_utf8(name));
    remove_stale_temporaries(paths, STALE_TEMPORARY_AGE);
    return written;
}

MadeExport make_export(const Studio& studio, const std::string& stem, const TaskToken& task)
{
    const ExportPlan plan = plan_export(studio);
    const int total = static_cast<int>(plan.chunks.size());
    MadeExport made;
    std::vector<std::string> atlas_names;
    std::vector<ChunkLayout> layouts;
    for (const FrameList& chunk : plan.chunks) {
        task.stop_if_requested();
        const AtlasGrid grid = chunk_grid(studio, plan, chunk);
        const std::string name =
            atlas_file_name(stem, grid.size, static_cast<int>(atlas_names.size()), total);
        made.atlases.push_back(
            {name, chunk_atlas(studio, plan, chunk, grid, nullptr), plan.opaque});
        atlas_names.push_back(name);
        layouts.push_back(chunk_layout(grid, chunk));
    }
    task.stop_if_requested();
    made.scripts = make_scripts(stem, atlas_names, layouts, studio.settings);
    return made;
}

std::string export_notes(const std::vector<std::string>& written_names)
{
    std::string notes;
    for (const std::string& notice :
         {invalid_name_notice(written_names), upload_rename_notice(written_names)})
        if (!notice.empty())
            notes += (notes.empty() ? "" : "\n") + notice;
    return notes;
}

} // namespace vantelle
