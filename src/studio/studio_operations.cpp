/*
 * Each function here hands the studio's frames, settings, crop box and shared frame_results to the
 * core function of the same name, so callers need only the Studio. Every crop box change goes
 * through commit_crop_box, which clamps the box against the first frame and records it in
 * crop_history. Undo and redo take a box back from that history.
 */
#include "studio/studio_operations.h"

#include "scripts/script_writer.h"
#include "selection/frame_selection.h"

#include <algorithm>

namespace vantelle {

FrameList selected_source_frames(const Studio& studio)
{
    return selected_source_frames(studio.frames, studio.settings, studio.crop_box,
                                  studio.frame_results.get());
}

void validate_crop_box(Studio& studio)
{
    if (studio.frames.empty() || !studio.crop_box)
        return;
    studio.crop_box = validate_crop_box(*studio.crop_box, studio.frames.front()->image.size());
}

void commit_crop_box(Studio& studio, const std::optional<CropBox>& before)
{
    if (studio.frames.empty() || !studio.crop_box)
        return;
    validate_crop_box(studio);
    // No box at all reads as the whole frame, which is what undoing to it shows.
    const Size frame = studio.frames.front()->image.size();
    studio.crop_history.record(before.value_or(CropBox{0, 0, frame.width, frame.height}),
                               *studio.crop_box);
}

void change_crop_box(Studio& studio, const CropBox& box)
{
    if (studio.frames.empty())
        return;
    // Taken before the assignment, so the history step runs from the old box, or from none, to the
    // new one.
    const std::optional<CropBox> before = studio.crop_box;
    studio.crop_box = box;
    commit_crop_box(studio, before);
}

void reset_crop_box(Studio& studio)
{
    if (studio.frames.empty())
        return;
    const Size frame = studio.frames.front()->image.size();
    change_crop_box(studio, {0, 0, frame.width, frame.height});
}

namespace {

// One helper serves undo and redo: `step` picks which CropHistory member is called, and without
// frames the history is not touched at all.
bool step_crop_history(Studio& studio, std::optional<CropBox> (CropHistory::*step)())
{
    if (studio.frames.empty())
        return false;
    const std::optional<CropBox> box = (studio.crop_history.*step)();
    if (!box)
        return false;
    studio.crop_box = box;
    // The box from history is clamped like any other box set on the studio, but it is not recorded
    // again, so stepping adds no new step.
    validate_crop_box(studio);
    return true;
}

} // namespace

bool undo_crop_change(Studio& studio) { return step_crop_history(studio, &CropHistory::undo); }

bool redo_crop_change(Studio& studio) { return step_crop_history(studio, &CropHistory::redo); }

Size trimmed_source_size(const Studio& studio)
{
    if (studio.frames.empty())
        return {1, 1};
    return trimmed_source_size(selected_source_frames(studio), studio.crop_box,
                               studio.frame_results.get());
}

AtlasLayout calculate_layout(const Studio& studio, int count)
{
    const FrameList selected = selected_source_frames(studio);
    const Size cells =
        cell_source_size(selected, studio.settings, studio.crop_box, studio.frame_results.get());
    return calculate_layout(count, cells, studio.settings);
}

SourceKind source_kind(const Studio& studio)
{
    // A video run wins over sequence_files, and both win over the kind the load read the file as.
    if (studio.video)
        return SourceKind::Video;
    return studio.sequence_files.empty() ? studio.source_kind : SourceKind::ImageSequence;
}

EstimateTexts compute_estimate(const Studio& studio)
{
    return compute_estimate(studio.frames, studio.settings, studio.crop_box,
                            studio.frame_results.get(), check_playback_rate, source_kind(studio));
}

std::string info_label_text(const Studio& studio)
{
    // A failed load may have left the position past a shorter frame list.
    const int last = static_cast<int>(studio.frames.size()) - 1;
    // With 3 frames and preview_index 5, the index becomes 2; with no frames, last is -1, and
    // max(last, 0) keeps the bound at 0.
    return info_label_text(studio.frames, std::clamp(studio.preview_index, 0, std::max(last, 0)));
}

} // namespace vantelle
