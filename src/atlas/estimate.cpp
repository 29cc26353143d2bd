/*
 * Turns the loaded frames and settings into the status texts shown under the preview: a seven-line
 * estimate and at most one warning. compute_estimate selects the frames and derives their cell
 * source size and layout settings. It lays all selected frames out as one grid for the figures,
 * then splits them into chunks and asks the playback check and the grid check whether an export of
 * those chunks would be refused. A refusal outranks the Manual UV note, which outranks the
 * uneven-grid warning. Any std::exception on the way makes the result invalid instead of escaping.
 */
#include "atlas/estimate.h"

#include "atlas/atlas_builder.h"
#include "atlas/grid_check.h"
#include "atlas/layout_solver.h"
#include "base/error.h"
#include "selection/frame_selection.h"

#include <algorithm>
#include <exception>
#include <string>

namespace vantelle {
namespace {

// Shown muted whenever Manual UV is the script type and no export refusal applies, whatever the
// grid looks like.
constexpr const char* MANUAL_UV_NOTE =
    "Manual UV mode is enabled.\n"
    "This export will use llSetLinkPrimitiveParamsFast instead of llSetTextureAnim to improve "
    "compatibility with uneven atlas layouts and prevent transparent frame playback.";

// Names what was loaded: a clip is no GIF.
const char* source_noun(SourceKind source)
{
    // Gif breaks out to the shared return after the switch, so every enumerator gets a noun.
    switch (source) {
    case SourceKind::Video: return "This video";
    case SourceKind::Webp: return "This WebP";
    case SourceKind::Png: return "This PNG";
    case SourceKind::ImageSequence: return "This image sequence";
    case SourceKind::Gif: break;
    }
    return "This GIF";
}

std::string grid_warning(SourceKind source)
{
    return std::string(source_noun(source)) +
           " uses uneven frame spacing or non-aligned grid divisions that are not ideal for "
           "Second Life texture animation.\n"
           "To avoid texture alignment issues, please switch to Manual UV mode.";
}

// atlas_height comes separately because AtlasLayout holds only the width. The unused count is
// clamped to 0 here as well as in the figures, so text and figures agree.
std::string estimate_lines(int count, std::size_t chunks, const AtlasLayout& layout,
                           int atlas_height, long long unused, const CropBox& crop)
{
    using std::to_string;
    return "Selected after cull: " + to_string(count) + " frames\n" +
           "Atlas count: " + to_string(chunks) + "\n" + "Atlas: " + to_string(layout.atlas_width) +
           " x " + to_string(atlas_height) + "\n" + "Grid: " + to_string(layout.cols) +
           " columns x " + to_string(layout.rows) + " rows\n" +
           "Cell size: " + to_string(layout.cell_w) + " x " + to_string(layout.cell_h) + "px\n" +
           "Unused cells: " + to_string(unused < 0 ? 0 : unused) + "\n" + "Crop box: L" +
           to_string(crop.left) + " T" + to_string(crop.top) + " R" + to_string(crop.right) + " B" +
           to_string(crop.bottom);
}

// Carries the refusal's text together with its kind, so compute_estimate can set warning_kind
// without parsing the text.
struct Refusal {
    std::string text;
    EstimateWarning kind;
};

// The refusal an export of these chunks would end with, checked in the export's order.
std::optional<Refusal> export_refusal(const std::vector<FrameList>& chunks, Size trimmed,
                                      const ExportSettings& settings, const LayoutSettings& read,
                                      const PlaybackCheck& playback_check)
{
    // The check sees one frame count per chunk, e.g. 150 frames split by 64 give {64, 64, 22}.
    // Only Error is turned into a refusal; any other exception passes up to compute_estimate's
    // catch.
    if (playback_check) {
        std::vector<int> counts;
        for (const FrameList& chunk : chunks)
            counts.push_back(static_cast<int>(chunk.size()));
        try {
            playback_check(settings, counts);
        } catch (const Error& e) {
            return Refusal{e.what(), EstimateWarning::FpsRefused};
        }
    }
    // Runs only when the playback check passed, so an FPS refusal hides a grid problem. Only the
    // first failing chunk is reported.
    if (std::optional<std::string> problem =
            chunks_grid_problem(chunks, trimmed, read, settings.split_var))
        return Refusal{std::move(*problem), EstimateWarning::GridCannotPlay};
    return std::nullopt;
}

} // namespace

EstimateTexts compute_estimate(const FrameList& frames, const ExportSettings& settings,
                               const std::optional<CropBox>& crop_box, FrameResults* remembered,
                               const PlaybackCheck& playback_check, SourceKind source)
{
    // No frames: valid stays true, figures stay empty and no warning is set.
    if (frames.empty()) {
        EstimateTexts placeholder;
        placeholder.estimate = ESTIMATE_PLACEHOLDER;
        return placeholder;
    }
    try {
        // The selection and trimmed size are computed once and shared by the layout and the
        // atlas height: both are pure functions of the same settings and frames.
        const FrameList selected = selected_source_frames(frames, settings, crop_box, remembered);
        const int count = static_cast<int>(selected.size());
        const Size trimmed = cell_source_size(selected, settings, crop_box, remembered);
        const LayoutSettings read = read_layout_settings(settings);
        // One grid for all selected frames, not per chunk: the figures describe this grid while
        // chunks.size() counts the atlases the export would write.
        const AtlasLayout layout = calculate_layout(count, trimmed, read);
        const std::vector<FrameList> chunks = make_chunks(selected, settings);
        const Size atlas = calculate_atlas_dimensions(layout.cols, layout.rows, trimmed, read);
        // Without a crop box the crop line shows the first frame's whole size.
        const FrameImage& first = frames.front()->image;
        const CropBox crop = crop_box.value_or(CropBox{0, 0, first.width(), first.height()});

        // Widened before multiplying so cols * rows cannot overflow int. Example: 10 frames on a 4
        // x 3 grid leave 2 unused cells.
        const long long unused = static_cast<long long>(layout.cols) * layout.rows - count;
        // Both tests divide the atlas width, the row test included.
        const bool uneven =
            layout.atlas_width % layout.cols != 0 || layout.atlas_width % layout.rows != 0;

        EstimateTexts texts;
        texts.estimate = estimate_lines(count, chunks.size(), layout, atlas.height, unused, crop);
        texts.figures =
            EstimateFigures{count, chunks.size(), layout, atlas, std::max(unused, 0LL), crop};
        // The export refuses these; saying why now spares the user the attempt.
        if (std::optional<Refusal> refusal =
                export_refusal(chunks, trimmed, settings, read, playback_check)) {
            texts.warning = std::move(refusal->text);
            texts.warning_style = WarningStyle::Warning;
            texts.warning_kind = refusal->kind;
        } else if (read.script_type == ScriptType::ManualUv) {
            texts.warning = MANUAL_UV_NOTE;
            texts.warning_style = WarningStyle::Muted;
            texts.warning_kind = EstimateWarning::ManualUvNote;
        } else if (unused > 0 || uneven || (layout.rows == 1 && layout.cols > 8) ||
                   (layout.cols == 1 && layout.rows > 8)) {
            texts.warning = grid_warning(source);
            texts.warning_style = WarningStyle::Warning;
            texts.warning_kind = EstimateWarning::UnevenGrid;
        }
        return texts;
    } catch (const std::exception&) {
        EstimateTexts failed;
        failed.valid = false;
        failed.estimate = INVALID_SETTINGS_TEXT;
        return failed;
    }
}

// preview_index is zero-based and shown one-based. The size is the first frame's only, whatever
// the others measure.
std::string info_label_text(const FrameList& frames, int preview_index)
{
    if (frames.empty())
        return EMPTY_INFO_TEXT;
    const std::string n = std::to_string(frames.size());
    const FrameImage& first = frames.front()->image;
    return "Frames: " + n + "   Current frame: " + std::to_string(preview_index + 1) + " / " + n +
           "   Size: " + std::to_string(first.width()) + " x " + std::to_string(first.height());
}

} // namespace vantelle
