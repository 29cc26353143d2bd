#include "cli/json_report.h"

#include "inworld/upload_report.h"

#include "atlas/atlas_grid.h"
#include "base/path_text.h"
#include "export/export.h"
#include "scripts/placement_guidance.h"
#include "scripts/script_writer.h"
#include "studio/load_source.h"
#include "studio/studio_operations.h"

#include <exception>
#include <optional>

namespace vantelle {
namespace {

// A scalar as JSON text. UTF-8 passes through; a byte that is not UTF-8 becomes U+FFFD.
std::string scalar_json(const nlohmann::ordered_json& value)
{
    const std::string dumped =
        value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // Backspace and form feed keep the \u form this output has always had, where nlohmann
    // writes \b and \f. Every backslash of the dump starts an escape, so pairs are read whole.
    std::string out;
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        out += dumped[i];
        if (dumped[i] != '\\' || i + 1 == dumped.size())
            continue;
        const char escaped = dumped[++i];
        out += escaped == 'b' ? "u0008" : escaped == 'f' ? "u000c" : std::string(1, escaped);
    }
    return out;
}

} // namespace

// nlohmann's compact dump has no blanks, which the layout needs.
std::string one_line_json(const nlohmann::ordered_json& value)
{
    std::string out;
    if (value.is_object()) {
        for (const auto& [key, item] : value.items())
            out += (out.empty() ? "" : ", ") + scalar_json(key) + ": " + one_line_json(item);
        return "{" + out + "}";
    }
    if (value.is_array()) {
        for (const nlohmann::ordered_json& item : value)
            out += (out.empty() ? "" : ", ") + one_line_json(item);
        return "[" + out + "]";
    }
    return scalar_json(value);
}

namespace {

using Json = nlohmann::ordered_json;

// The rate the scripts play at, or null where the export would refuse the FPS text.
Json playback_fps(const ExportSettings& settings)
{
    try {
        return playback_rate(settings);
    } catch (const std::exception&) {
        return nullptr;
    }
}

Json grid_json(const AtlasLayout& layout, Size atlas)
{
    return {{"columns", layout.cols},      {"rows", layout.rows},
            {"cell_width", layout.cell_w}, {"cell_height", layout.cell_h},
            {"atlas_width", atlas.width},  {"atlas_height", atlas.height}};
}

const char* warning_code(EstimateWarning kind)
{
    switch (kind) {
    case EstimateWarning::ManualUvNote: return "manual_uv_note";
    case EstimateWarning::UnevenGrid: return "uneven_grid";
    case EstimateWarning::GridCannotPlay: return "grid_cannot_play";
    case EstimateWarning::FpsRefused: return "fps_refused";
    case EstimateWarning::None: break;
    }
    return "";
}

Json warning(const char* code, const std::string& text) { return {{"code", code}, {"text", text}}; }

// Each atlas of the plan with the grid the export gives it, in order.
Json atlases_json(const ExportPlan& plan, const ExportSettings& settings)
{
    const LayoutSettings read = read_layout_settings(settings);
    Json atlases = Json::array();
    for (const FrameList& chunk : plan.chunks) {
        const AtlasGrid grid = atlas_grid(static_cast<int>(chunk.size()), plan.trimmed, read);
        Json atlas = {{"frame_count", chunk.size()}};
        atlas.update(grid_json(grid.layout, grid.size));
        atlases.push_back(std::move(atlas));
    }
    return atlases;
}

// What uploading the planned atlases will do, as the window's in-world view says it.
Json upload_json(const ExportPlan& plan, const ExportSettings& settings)
{
    const LayoutSettings read = read_layout_settings(settings);
    std::vector<Size> sizes;
    for (const FrameList& chunk : plan.chunks)
        sizes.push_back(atlas_grid(static_cast<int>(chunk.size()), plan.trimmed, read).size);
    return upload_report(sizes, upload_side_for(sizes), settings.pot_height_var);
}

} // namespace

Json estimate_json(const Studio& studio, const EstimateTexts& texts,
                   const std::vector<std::string>& notices)
{
    // A fresh warning line starts in the warning style and keeps it when the estimate fails.
    const bool warning_style = !texts.valid || texts.warning_style == WarningStyle::Warning;
    std::vector<int> durations;
    for (const FramePtr& frame : studio.frames)
        durations.push_back(frame->duration_ms);
    Json result = {
        {"estimate", texts.estimate},
        {"warning", texts.warning},
        {"warning_style", warning_style ? "warning" : "muted"},
        {"info", info_label_text(studio)},
        {"fps", studio.settings.fps_var},
        {"frame_count", studio.frames.size()},
        {"durations_ms", durations},
        {"pot_height", studio.settings.pot_height_var},
        {"keep_motion", studio.settings.keep_motion_var},
    };

    Json warnings = Json::array();
    result["playback_fps"] = playback_fps(studio.settings);
    if (texts.figures) {
        const EstimateFigures& f = *texts.figures;
        result["selected_frames"] = f.count;
        result["atlas_count"] = f.chunks;
        Json layout = grid_json(f.layout, f.atlas);
        layout["unused_cells"] = f.unused;
        result["layout"] = std::move(layout);
        result["crop"] = {{"left", f.crop.left},
                          {"top", f.crop.top},
                          {"right", f.crop.right},
                          {"bottom", f.crop.bottom}};
    } else {
        for (const char* key : {"selected_frames", "atlas_count", "layout", "crop"})
            result[key] = nullptr;
        warnings.push_back(warning("invalid_settings", texts.estimate));
    }
    if (texts.warning_kind != EstimateWarning::None)
        warnings.push_back(warning(warning_code(texts.warning_kind), texts.warning));
    std::optional<ExportPlan> plan;
    try {
        plan = plan_export(studio);
        result["atlases"] = atlases_json(*plan, studio.settings);
    } catch (const std::exception& e) {
        result["atlases"] = nullptr;
        // The estimate's own warning already says why a grid cannot play.
        if (e.what() != texts.warning)
            warnings.push_back(warning("export_refused", e.what()));
    }
    for (const LoadNotice& notice : load_notices(studio))
        warnings.push_back(warning(notice.code.c_str(), notice.text));
    for (const std::string& notice : notices)
        warnings.push_back(warning("setting_replaced", notice));
    result["warnings"] = std::move(warnings);
    // Which script to use depends on the atlas count, unknown while the settings are invalid.
    if (texts.figures && studio.source_path)
        result["guidance"] =
            placement_guidance(studio.settings, texts.figures->chunks,
                               script_file_names(export_stem(*studio.source_path),
                                                 texts.figures->chunks, studio.settings));
    else
        result["guidance"] = nullptr;
    // Null when the settings cannot export.
    result["upload"] = plan ? upload_json(*plan, studio.settings) : Json(nullptr);
    return result;
}

Json export_json(const Studio& studio, const std::filesystem::path& folder,
                 const std::vector<std::string>& written)
{
    // The plan export_to wrote from: the same selection, chunks and grids.
    const ExportPlan plan = plan_export(studio);
    Json atlases = atlases_json(plan, studio.settings);
    for (std::size_t i = 0; i < plan.chunks.size(); ++i) {
        std::vector<int> indices, durations;
        for (const FramePtr& frame : plan.chunks[i]) {
            indices.push_back(frame->original_index);
            durations.push_back(frame->duration_ms);
        }
        Json& atlas = atlases[i];
        Json described = {{"file", written.at(i)}};
        described.update(atlas);
        described["frame_indices"] = indices;
        described["durations_ms"] = durations;
        atlas = std::move(described);
    }
    const std::vector<std::string> scripts(
        written.begin() + static_cast<std::ptrdiff_t>(plan.chunks.size()), written.end());
    return {{"folder", path_to_utf8(folder)},
            {"files", written},
            {"atlases", std::move(atlases)},
            {"scripts", scripts},
            {"script_type", studio.settings.script_type_var},
            {"fps", studio.settings.fps_var},
            {"playback_fps", playback_fps(studio.settings)},
            {"guidance", placement_guidance(studio.settings, written)}};
}

} // namespace vantelle
