#include "selection/frame_selection.h"

#include "base/lenient_parse.h"
#include "base/parallel_for.h"
#include "base/setting_choices.h"
#include "imaging/image_ops.h"
#include "selection/crop_box.h"

#include <algorithm>

namespace vantelle {
namespace {

constexpr int THUMBNAIL_SIDE = 64;

// Thumbnails are worth remembering: in duplicate-removal mode every refresh of the estimate
// would otherwise scale every frame of the range again.
Image thumbnail(const FramePtr& frame, const std::optional<CropBox>& crop_box,
                FrameResults* remembered)
{
    const auto make = [&] {
        return resize(apply_crop(frame->image, crop_box), THUMBNAIL_SIDE, THUMBNAIL_SIDE,
                      ResampleFilter::Bilinear);
    };
    if (!remembered)
        return make();
    return remembered->thumbnails.get(frame, crop_region(frame->image, crop_box), make);
}

} // namespace

FrameList remove_duplicates(const FrameList& frames, double threshold,
                            const std::optional<CropBox>& crop_box, FrameResults* remembered)
{
    if (frames.size() < 2)
        return frames;
    // Thumbnails do not depend on which frames are kept, so they are made in parallel up front.
    std::vector<Image> thumbnails(frames.size());
    parallel_for(frames.size(), [&](std::size_t i) {
        thumbnails[i] = thumbnail(frames[i], crop_box, remembered);
    });

    FrameList kept{frames.front()};
    std::size_t reference = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // Equal counts as different; the comparison is always with the last kept frame, so a
        // slow drift is caught once it adds up to the threshold.
        if (mean_abs_difference_visible(thumbnails[reference], thumbnails[i]) >= threshold) {
            kept.push_back(frames[i]);
            reference = i;
        }
    }
    return kept;
}

FrameList selected_source_frames(const FrameList& frames, const ExportSettings& settings,
                                 const std::optional<CropBox>& crop_box, FrameResults* remembered)
{
    if (frames.empty())
        return {};
    long long start = parse_strict_int(settings.start_var, "Start frame");
    long long end = parse_strict_int(settings.end_var, "End frame");
    if (end < start)
        std::swap(start, end);
    const long long last = static_cast<long long>(frames.size()) - 1;
    end = std::min(end, last);
    const long long first = std::max(start, 0LL);
    FrameList range;
    for (long long i = first; i <= end; ++i)
        range.push_back(frames[static_cast<std::size_t>(i)]);

    const CullMode cull = read_cull_mode(settings);
    if (cull == CullMode::KeepEveryX) {
        // Capped at the range length so the index cannot overflow; the first frame is always kept.
        const std::size_t step = static_cast<std::size_t>(std::clamp<long long>(
            safe_int(settings.cull_every_var, 1), 1, static_cast<long long>(range.size())));
        FrameList kept;
        for (std::size_t i = 0; i < range.size(); i += step)
            kept.push_back(range[i]);
        return kept;
    }
    if (cull == CullMode::RemoveDuplicates)
        return remove_duplicates(range, safe_float(settings.dup_threshold_var, 1.5), crop_box,
                                 remembered);
    return range;
}

} // namespace vantelle
