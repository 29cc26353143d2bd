#include "export/cells_ahead.h"

#include "atlas/atlas_builder.h"
#include "export/export.h"
#include "sources/passed_picture.h"
#include "studio/load_source.h"

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace vantelle {
namespace {

using Recipes = std::map<int, CellRecipe>; // by the frame's place in the decoded sequence

// The cell every frame of the export takes, were the source to give `expected` opaque frames
// like `first`: worked out by the export's own steps on a studio loaded with such frames. Empty
// when that cannot be known without the pictures, or the export would fail anyway.
Recipes planned_recipes(const ExportSettings& settings_before_load,
                        const std::filesystem::path& path, const SourceFrame& first, int expected,
                        const std::function<void(Studio&)>& settle)
{
    if (expected <= 0)
        return {};
    try {
        Studio planned;
        planned.settings = settings_before_load;
        planned.source_path = path;
        for (int i = 0; i < expected; ++i) {
            auto frame = std::make_shared<SourceFrame>();
            frame->image = FrameImage(first.image.size(), passed_picture(), true);
            frame->duration_ms = first.duration_ms;
            frame->original_index = i;
            planned.frames.push_back(std::move(frame));
        }
        after_load_source(planned);
        settle(planned);
        const ExportPlan plan = plan_export(planned);
        const LayoutSettings layout = read_layout_settings(planned.settings);
        Recipes recipes;
        for (const FrameList& chunk : plan.chunks) {
            const CellRecipe recipe =
                chunk_cell_recipe(static_cast<int>(chunk.size()), plan.trimmed, layout,
                                  planned.crop_box, plan.motion);
            for (const FramePtr& frame : chunk)
                recipes.emplace(frame->original_index, recipe);
        }
        return recipes;
    } catch (const std::exception&) {
        // Whatever stops the plan (settings that read pixels, or that the export will refuse)
        // only means no cell is made ahead; the export itself reports what is wrong.
        return {};
    }
}

// Makes the planned cells as the frames are decoded, and stops the load with PictureNotHeld as
// soon as the plan cannot hold. A repeated picture's cell is shared.
class CellMaker {
public:
    CellMaker(const Studio& studio, const std::filesystem::path& path,
              const std::function<void(Studio&)>& settle, PreparedCells& cells)
        : studio_(studio), path_(path), settle_(settle), cells_(cells)
    {
    }

    void operator()(const SourceFrame& frame, const Image& picture, int expected)
    {
        if (!recipes_)
            recipes_ = planned_recipes(studio_.settings, path_, frame, expected, settle_);
        // Without a plan, or with a frame whose trimming needs its pixels, the export will ask
        // for pictures; the sooner the load stops, the less is decoded twice.
        if (recipes_->empty() || !frame.image.opaque() || frame.original_index >= expected)
            throw PictureNotHeld();
        const auto found = recipes_->find(frame.original_index);
        if (found == recipes_->end())
            return; // not selected
        const CellRecipe& recipe = found->second;
        if (!last_cell_ || !(recipe == last_recipe_) ||
            !frame.image.shares_picture_with(last_image_)) {
            try {
                last_cell_ = std::make_shared<const Image>(prepare_frame(
                    picture, recipe.cell_w, recipe.cell_h, recipe.crop_box, recipe.motion));
            } catch (const Error&) {
                // The export meets the same failure with the picture read again, and says so.
                last_cell_.reset();
                return;
            }
            last_recipe_ = recipe;
            last_image_ = frame.image;
        }
        cells_.add(frame.original_index, recipe, last_cell_);
    }

private:
    const Studio& studio_;
    std::filesystem::path path_;
    const std::function<void(Studio&)>& settle_;
    PreparedCells& cells_;
    std::optional<Recipes> recipes_;
    std::shared_ptr<const Image> last_cell_;
    CellRecipe last_recipe_;
    FrameImage last_image_;
};

} // namespace

void load_for_export(Studio& studio, const std::filesystem::path& path,
                     const std::function<void(Studio&)>& settle, PreparedCells& cells,
                     const DecodeProgress& progress)
{
    CellMaker make_cells(studio, path, settle, cells);
    if (is_gif_path(path))
        load_gif_passing(studio, path, std::ref(make_cells), progress);
    else
        load_video_passing(studio, path, std::ref(make_cells), progress);
}

} // namespace vantelle
