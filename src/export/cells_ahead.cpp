#include "export/cells_ahead.h"

#include "atlas/atlas_builder.h"
#include "base/serial_worker.h"
#include "export/export.h"
#include "frames/frame_memory.h"
#include "frames/passed_picture.h"
#include "frames/passing_sink.h"
#include "imaging/image_ops.h"
#include "imaging/png_io.h"
#include "imaging/resample_scratch.h"
#include "studio/load_source.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace vantelle {
namespace {

// One atlas of the planned export as its cells arrive: each cell is placed as it is made, and the
// rows above the first unfinished row of cells are encoded meanwhile on the encoder's thread.
struct AtlasUnderWay {
    std::vector<int> frames; // by their place in the decoded sequence
    AtlasGrid grid;
    CellRecipe recipe;
    Image image;
    std::vector<int> cells_missing; // per row of cells
    int rows_encoded = 0;           // pixel rows handed to the encoder
    int next_cell_row = 0;          // the first row of cells not yet complete
    std::unique_ptr<PngRowEncoder> encoder;
};

// Where a frame's cell goes: which atlas, and which cell of it.
struct CellPlace {
    std::size_t atlas = 0;
    std::size_t index = 0;
};

// The atlases of the export, were the source to give `expected` opaque frames like `first`,
// worked out by the export's own steps on a studio loaded with such frames; and where each
// frame's cell goes. Nothing when that cannot be known without the pictures, or the export would
// fail anyway.
struct ExportPlanAhead {
    std::vector<AtlasUnderWay> atlases;
    std::map<int, CellPlace> places; // by the frame's place in the decoded sequence
};

// What is made ahead stays in memory until the export: every cell, and an atlas while its cells
// arrive. Exports larger than this, or than the memory frames may take, (many atlases) are made
// the usual way, one atlas at a time.
constexpr double MOST_BYTES_AHEAD = 256.0 * 1024 * 1024;

ExportPlanAhead plan_ahead(const ExportSettings& settings_before_load, const FrameBudget& budget,
                           const std::filesystem::path& path, const SourceFrame& first,
                           int expected, const std::function<void(Studio&)>& settle)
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
        // An opaque atlas is filled whole before it is encoded, which rows encoded as their
        // cells arrive cannot wait for.
        if (plan.opaque)
            return {};
        const LayoutSettings layout = read_layout_settings(planned.settings);
        ExportPlanAhead ahead;
        double bytes_ahead = 0;
        for (const FrameList& chunk : plan.chunks) {
            AtlasUnderWay atlas;
            atlas.grid = atlas_grid(static_cast<int>(chunk.size()), plan.trimmed, layout);
            atlas.recipe = grid_cell_recipe(atlas.grid, planned.crop_box, plan.motion,
                                            cell_aids(planned.settings));
            atlas.cells_missing.assign(static_cast<std::size_t>(atlas.grid.layout.rows), 0);
            // Its cells and its picture, each at most the atlas's size.
            bytes_ahead += 2.0 * static_cast<double>(rgba_byte_count(atlas.grid.size.width,
                                                                     atlas.grid.size.height));
            if (bytes_ahead > std::min(MOST_BYTES_AHEAD, double(budget.bytes())))
                return {};
            for (std::size_t i = 0; i < chunk.size(); ++i) {
                atlas.frames.push_back(chunk[i]->original_index);
                ++atlas.cells_missing[i / static_cast<std::size_t>(atlas.grid.layout.cols)];
                ahead.places.emplace(chunk[i]->original_index, CellPlace{ahead.atlases.size(), i});
            }
            ahead.atlases.push_back(std::move(atlas));
        }
        return ahead;
    } catch (const std::exception&) {
        // Whatever stops the plan (settings that read pixels, or that the export will refuse)
        // only means nothing is made ahead; the export itself reports what is wrong.
        return {};
    }
}

// Makes the planned cells and atlases as the frames are decoded, and refuses the source as soon
// as the plan cannot hold. A repeated picture's cell is shared.
class CellMaker {
public:
    CellMaker(const Studio& studio, const std::filesystem::path& path,
              const std::function<void(Studio&)>& settle, MadeAhead& made)
        : studio_(studio), path_(path), settle_(settle), made_(made)
    {
    }

    bool operator()(const SourceFrame& frame, const Image& picture, int expected)
    {
        if (!plan_)
            plan_ =
                plan_ahead(studio_.settings, studio_.frame_budget, path_, frame, expected, settle_);
        // Without a plan, or with a frame whose trimming needs its pixels, the export will ask
        // for pictures; the sooner the load stops, the less is decoded twice.
        if (plan_->atlases.empty() || !frame.image.opaque() || frame.original_index >= expected)
            return false;
        const auto found = plan_->places.find(frame.original_index);
        if (found == plan_->places.end())
            return true; // not selected
        AtlasUnderWay& atlas = plan_->atlases[found->second.atlas];
        if (!last_cell_ || !(atlas.recipe == last_recipe_) ||
            !frame.image.shares_picture_with(last_image_)) {
            const CellRecipe& recipe = atlas.recipe;
            try {
                last_cell_ = std::make_shared<const Image>(
                    prepare_frame(picture, recipe.cell_w, recipe.cell_h, recipe.crop_box,
                                  recipe.motion, recipe.aids, &scratch_));
            } catch (const Error&) {
                // The export meets the same failure with the picture read again, and says so.
                return false;
            }
            last_recipe_ = recipe;
            last_image_ = frame.image;
        }
        made_.add_cell(frame.original_index, atlas.recipe, last_cell_);
        place(atlas, found->second.index, *last_cell_);
        return true;
    }

    // Waits for the encoder, then hands over every atlas whose every cell arrived.
    void finish()
    {
        encoding_.finish();
        if (!plan_)
            return;
        for (AtlasUnderWay& atlas : plan_->atlases)
            if (atlas.encoder && atlas.rows_encoded == atlas.grid.size.height)
                made_.add_atlas(EncodedAtlas{std::move(atlas.frames), atlas.grid, atlas.recipe,
                                             atlas.encoder->finish()});
    }

private:
    // Places the cell as build_atlas does, then hands the rows that are now final to the encoder.
    void place(AtlasUnderWay& atlas, std::size_t index, const Image& cell)
    {
        const AtlasGrid& grid = atlas.grid;
        if (atlas.image.empty()) {
            atlas.image = Image(grid.size.width, grid.size.height);
            atlas.encoder = std::make_unique<PngRowEncoder>(grid.size);
        }
        const CellCorner corner = cell_corner(grid, index);
        copy_into(atlas.image, cell, corner.x, corner.y);
        const std::size_t cols = static_cast<std::size_t>(grid.layout.cols);
        --atlas.cells_missing[index / cols];
        const int rows = grid.layout.rows;
        while (atlas.next_cell_row < rows &&
               atlas.cells_missing[std::size_t(atlas.next_cell_row)] == 0) {
            ++atlas.next_cell_row;
            // Cells never overlap, so every pixel row above the next row of cells is final.
            const int end = atlas.next_cell_row < rows
                                ? cell_corner(grid, std::size_t(atlas.next_cell_row) * cols).y
                                : grid.size.height;
            const int first = atlas.rows_encoded;
            atlas.rows_encoded = end;
            encoding_.post([&atlas, first, end] {
                atlas.encoder->add_rows(atlas.image, first, end);
                if (end == atlas.grid.size.height)
                    atlas.image = Image(); // all encoded; its cells are placed
            });
        }
    }

    const Studio& studio_;
    std::filesystem::path path_;
    const std::function<void(Studio&)>& settle_;
    MadeAhead& made_;
    std::optional<ExportPlanAhead> plan_;
    std::shared_ptr<const Image> last_cell_;
    CellRecipe last_recipe_;
    FrameImage last_image_;
    // The cells are made one at a time, at the sizes of the plan.
    ResampleScratch scratch_;
    // Last, so that its thread ends before the atlases it encodes go.
    SerialWorker encoding_{64};
};

} // namespace

bool load_for_export(Studio& studio, const std::filesystem::path& path,
                     const std::function<void(Studio&)>& settle, MadeAhead& made,
                     const TaskToken& task)
{
    CellMaker make_cells(studio, path, settle, made);
    const PictureVisitor pass = std::ref(make_cells);
    if (!load_any_source(studio, path, task, &pass))
        return false;
    make_cells.finish();
    return true;
}

} // namespace vantelle
