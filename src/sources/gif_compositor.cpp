#include "sources/gif_compositor.h"

#include "imaging/image_ops.h"

#include <algorithm>
#include <cstring>

namespace vantelle {
namespace {

// Rows of an interlaced image arrive in four passes; a plain image is one pass of step 1.
struct Pass {
    int first_row;
    int step;
};
constexpr std::array<Pass, 4> INTERLACED_PASSES = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
constexpr std::array<Pass, 1> PLAIN_PASS = {{{0, 1}}};

} // namespace

GifDisposal gif_disposal(int control_value)
{
    switch (control_value) {
    case 2: return GifDisposal::background;
    case 3: return GifDisposal::previous;
    default: return GifDisposal::keep;
    }
}

std::vector<int> gif_stored_row_order(int height, bool interlaced)
{
    const auto passes =
        interlaced ? std::span<const Pass>(INTERLACED_PASSES) : std::span<const Pass>(PLAIN_PASS);
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(std::max(height, 0)));
    for (const Pass& pass : passes)
        for (int y = pass.first_row; y < height; y += pass.step)
            rows.push_back(y);
    return rows;
}

GifCompositor::GifCompositor(Size size) : canvas_(size.width, size.height) {}

void GifCompositor::begin_image(Box area, GifDisposal disposal)
{
    const Size screen = size();
    area_ = {std::min(area.left, screen.width), std::min(area.top, screen.height),
             std::min(area.right, screen.width), std::min(area.bottom, screen.height)};
    disposal_ = disposal;
    if (disposal_ != GifDisposal::previous)
        return;
    saved_.clear();
    for (int y = area_.top; y < area_.bottom && area_.width() > 0; ++y) {
        const std::uint8_t* row = canvas_.row(y) + static_cast<std::size_t>(area_.left) * 4;
        saved_.insert(saved_.end(), row, row + static_cast<std::size_t>(area_.width()) * 4);
    }
}

void GifCompositor::set_palette(std::span<const std::uint8_t> local_table,
                                std::span<const std::uint8_t> global_table, int code_size,
                                int transparent)
{
    const std::span<const std::uint8_t> table = local_table.empty() ? global_table : local_table;
    if (!table.empty())
        colour_count_ = std::min(static_cast<int>(table.size() / 3), 256);
    else
        colour_count_ = std::min(1 << std::clamp(code_size, 1, 8), 256);
    for (int i = 0; i < colour_count_; ++i) {
        std::uint8_t rgba[4] = {0, 0, 0, 255};
        if (!table.empty()) {
            std::memcpy(rgba, table.data() + 3 * static_cast<std::size_t>(i), 3);
        } else {
            // Without any colour table the format leaves the colours to the decoder: a grey
            // ramp from black to white over the indices the image's code size can write keeps
            // light and dark apart, whatever the encoder meant.
            const auto grey = static_cast<std::uint8_t>(i * 255 / (colour_count_ - 1));
            rgba[0] = rgba[1] = rgba[2] = grey;
        }
        std::memcpy(&palette_[static_cast<std::size_t>(i)], rgba, 4);
    }
    // A cleared flag makes nothing transparent. The index may lie past the table (some
    // optimisers use the table's size for it): pixels of that index are still transparent, as
    // browsers show them, rather than colours the table does not have.
    transparent_ = transparent;
}

bool GifCompositor::draw_row(int y, int left, int count, const std::uint8_t* indices)
{
    const Size screen = size();
    if (y >= screen.height || left >= screen.width)
        return true;
    const int visible = std::min(count, screen.width - left);
    std::uint8_t* target = canvas_.row(y) + static_cast<std::size_t>(left) * 4;
    for (int x = 0; x < visible; ++x) {
        const int index = indices[x];
        if (index == transparent_)
            continue;
        if (index >= colour_count_)
            return false;
        std::memcpy(target + static_cast<std::size_t>(x) * 4,
                    &palette_[static_cast<std::size_t>(index)], 4);
    }
    return true;
}

void GifCompositor::end_image()
{
    const Box& r = area_;
    if (disposal_ == GifDisposal::keep || r.width() <= 0 || r.height() <= 0)
        return;
    opaque_ = false;
    const std::size_t row_bytes = static_cast<std::size_t>(r.width()) * 4;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = canvas_.row(y) + static_cast<std::size_t>(r.left) * 4;
        if (disposal_ == GifDisposal::background)
            std::memset(row, 0, row_bytes);
        else
            std::memcpy(row, saved_.data() + static_cast<std::size_t>(y - r.top) * row_bytes,
                        row_bytes);
    }
}

bool GifCompositor::canvas_opaque()
{
    if (!opaque_)
        opaque_ = every_alpha_opaque(canvas_);
    return opaque_;
}

} // namespace vantelle
