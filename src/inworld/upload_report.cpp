/*
 * Turns the atlas sizes of an export into short report lines before upload. Each size goes through
 * uploaded_size, and resize_line words how the result differs. upload_report collects one line per
 * distinct size, then a texture count and, when an uploaded side exceeds 1024, a note about
 * viewers. upload_side_for picks the max_side a caller can pass in.
 */
#include "inworld/upload_report.h"

#include <algorithm>
#include <cmath>

namespace vantelle {
namespace {

// The share of `from` pixels a side loses when it becomes `to`, as a whole percentage; at least
// 1 when any is lost, so a small loss is not reported as none.
int percent_lost(int from, int to)
{
    // Rounded to nearest: 1500 columns uploaded as 1024 lose 476, or 31.7 %, which is reported as
    // 32. `from` is positive here, since uploaded_size throws for a side that is not.
    const int percent = static_cast<int>(std::lround(100.0 * (from - to) / from));
    return std::max(percent, 1);
}

std::string size_text(Size size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// The line for one atlas size, or nothing when the upload keeps it as it is.
std::string resize_line(Size atlas, Size uploaded, bool power_of_two_height)
{
    if (atlas == uploaded)
        return {};
    std::vector<std::string> lost;
    if (uploaded.width < atlas.width)
        lost.push_back(std::to_string(percent_lost(atlas.width, uploaded.width)) + " % of columns");
    if (uploaded.height < atlas.height)
        lost.push_back(std::to_string(percent_lost(atlas.height, uploaded.height)) + " % of rows");
    std::string line = "Uploads as " + size_text(uploaded) + ": ";
    // The sizes differ yet nothing shrank, so at least one side grew to a larger power of two.
    if (lost.empty())
        return line + "stretched from " + size_text(atlas);
    // Joins at most two phrases, for example "32 % of columns and 7 % of rows lost".
    line += lost.front() + (lost.size() > 1 ? " and " + lost.back() : "") + " lost";
    if (uploaded.height < atlas.height && !power_of_two_height)
        line += "; turn on Power-of-two atlas height";
    return line;
}

} // namespace

int upload_side_for(const std::vector<Size>& atlases)
{
    for (const Size atlas : atlases)
        if (std::max(atlas.width, atlas.height) > DEFAULT_UPLOAD_SIDE)
            return 2 * DEFAULT_UPLOAD_SIDE;
    return DEFAULT_UPLOAD_SIDE;
}

std::vector<std::string> upload_report(const std::vector<Size>& atlases, int max_side,
                                       bool power_of_two_height)
{
    std::vector<std::string> lines;
    std::vector<Size> told;
    bool wide = false, high = false;
    for (const Size atlas : atlases) {
        const Size uploaded = uploaded_size(atlas, max_side);
        wide = wide || uploaded.width > DEFAULT_UPLOAD_SIDE;
        high = high || uploaded.height > DEFAULT_UPLOAD_SIDE;
        // wide and high are updated for every atlas before this check, while a line is written
        // once per distinct size; the count below still counts each duplicate.
        if (std::find(told.begin(), told.end(), atlas) != told.end())
            continue;
        told.push_back(atlas);
        if (std::string line = resize_line(atlas, uploaded, power_of_two_height); !line.empty())
            lines.push_back(std::move(line));
    }
    const std::size_t count = atlases.size();
    lines.push_back(std::to_string(count) + (count == 1 ? " texture" : " textures") + " to upload");
    const std::string largest = std::to_string(DEFAULT_UPLOAD_SIDE);
    if (wide)
        lines.push_back("Shown at most " + largest + " wide by some viewers");
    else if (high)
        lines.push_back("Shown at most " + largest + " high by some viewers");
    return lines;
}

} // namespace vantelle
