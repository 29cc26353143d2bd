#include "selection/frame_selection.h"

#include "base/lenient_parse.h"
#include "base/parallel_for.h"
#include "base/setting_choices.h"
#include "imaging/image_ops.h"
#include "imaging/resample_scratch.h"
#include "selection/crop_box.h"

#include <algorithm>

namespace vantelle {
namespace {

constexpr int THUMBNAIL_SIDE = 64;
// A thumbnail is made from a copy of the frame reduced as far as the crop keeps at least this
// many pixels on its shorter side, twice the thumbnail's: a large frame is then read in full
// once per source instead of at every crop change, and the thumbnail hardly differs.
constexpr int THUMBNAIL_SOURCE_SIDE = 128;

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int ceil_div(int a, int b) { return -floor_div(-a, b); }

// The frame reduced by `factor`, remembered per source when there is somewhere to keep it.
Image reduced_frame(const FramePtr& frame, int factor, FrameResults* remembered)
{
    const FrameImage& image = frame->image;
    const auto make = [&] { return reduce(*image.pixels(), factor); };
    if (!remembered)
        return make();
    const Box reduced_size{0, 0, ceil_div(image.width(), factor), ceil_div(image.height(), factor)};
    return remembered->reduced_frames.get(frame, reduced_size, make);
}

// Thumbnails are worth remembering: in duplicate-removal mode every refresh of the estimate
// would otherwise scale every frame of the range again.
Image thumbnail(const FramePtr& frame, const std::optional<CropBox>& crop_box,
                FrameResults* remembered, ResampleScratch& scratch)
{
    const Box region = crop_region(frame->image.size(), crop_box);
    const int factor =
        std::max(1, std::min(region.width(), region.height()) / THUMBNAIL_SOURCE_SIDE);
    const auto make = [&] {
        // Kept premultiplied, so the many comparisons read them as they are.
        if (factor == 1)
            return premultiply(resize(apply_crop(*frame->image.pixels(), crop_box), THUMBNAIL_SIDE,
                                      THUMBNAIL_SIDE, ResampleFilter::Bilinear, &scratch));
        const Box reduced_region{floor_div(region.left, factor), floor_div(region.top, factor),
                                 ceil_div(region.right, factor), ceil_div(region.bottom, factor)};
        return premultiply(resize(crop(reduced_frame(frame, factor, remembered), reduced_region),
                                  THUMBNAIL_SIDE, THUMBNAIL_SIDE, ResampleFilter::Bilinear,
                                  &scratch));
    };
    if (!remembered)
        return make();
    return remembered->thumbnails.get(frame, region, make);
}

} // namespace

FrameList remove_duplicates(const FrameList& frames, double threshold,
                            const std::optional<CropBox>& crop_box, FrameResults* remembered)
{
    if (frames.size() < 2)
        return frames;
    // Thumbnails do not depend on which frames are kept, so they are made in parallel up front,
    // mostly at one size, so each task borrows the scaling's weights and rows.
    std::vector<Image> thumbnails(frames.size());
    ResampleScratchPool scratches;
    parallel_for(frames.size(), [&](std::size_t i) {
        const ResampleScratchPool::Lease scratch = scratches.borrow();
        thumbnails[i] = thumbnail(frames[i], crop_box, remembered, *scratch);
    });

    FrameList kept{frames.front()};
    std::size_t reference = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        // Equal counts as different; the comparison is always with the last kept frame, so a
        // slow drift is caught once it adds up to the threshold.
        if (mean_abs_difference_premultiplied(thumbnails[reference], thumbnails[i]) >= threshold) {
            kept.push_back(frames[i]);
            reference = i;
        }
    }
    return kept;
}

long long keep_every_step(const ExportSettings& settings)
{
    return std::max(1LL, safe_int(settings.cull_every_var, 1));
}

double duplicate_threshold(const ExportSettings& settings)
{
    const double threshold = safe_float(settings.dup_threshold_var, 1.5);
    return threshold < 0.0 ? 0.0 : threshold; // not-a-number stays as it is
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
        const std::size_t step = static_cast<std::size_t>(
            std::min(keep_every_step(settings), static_cast<long long>(range.size())));
        FrameList kept;
        for (std::size_t i = 0; i < range.size(); i += step)
            kept.push_back(range[i]);
        return kept;
    }
    if (cull == CullMode::RemoveDuplicates)
        return remove_duplicates(range, duplicate_threshold(settings), crop_box, remembered);
    return range;
}

} // namespace vantelle
