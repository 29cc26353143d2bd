#include "scripts/lsl_values.h"

#include "base/error.h"
#include "base/utf8_text.h"
#include "scripts/script_writer.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>

namespace vantelle {

std::string lsl_texture_name(std::string_view atlas_name)
{
    const std::size_t dot = atlas_name.rfind('.');
    // Scripts are UTF-8 text; the uploader turns every byte outside ASCII into '?', so one '?'
    // per invalid byte also keeps the name the texture gets in-world.
    return with_invalid_utf8_replaced(
        dot == std::string_view::npos ? atlas_name : atlas_name.substr(0, dot), '?');
}

std::string lsl_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n' || c == '\r') {
            // A raw line break would end the header comment early and is not allowed inside a
            // string literal; CR LF counts as one break.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string lsl_fixed(double value, int decimals)
{
    assert(std::isfinite(value));
    // Room for the 309 integer digits of the largest double plus point and decimals.
    std::array<char, 400> buffer{};
    const auto [end, code] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                           std::chars_format::fixed, decimals);
    assert(code == std::errc());
    return std::string(buffer.data(), end);
}

std::string lsl_fps(double rate) { return lsl_fixed(rate, 3); }

std::string lsl_duration(int count, double rate)
{
    return lsl_fixed(static_cast<double>(count) / rate, 4);
}

void require_atlas_lists(const std::vector<std::string>& atlas_names,
                         const std::vector<ChunkLayout>& layouts)
{
    if (atlas_names.empty())
        throw Error("No atlas to write scripts for.");
    if (atlas_names.size() != layouts.size())
        throw Error("The atlas names and grids to write scripts for do not match up.");
}

FirstAtlasValues first_atlas_values(const std::vector<std::string>& atlas_names,
                                    const std::vector<ChunkLayout>& layouts,
                                    const ExportSettings& settings)
{
    require_atlas_lists(atlas_names, layouts);
    const ChunkLayout& layout = layouts.front();
    return {lsl_escape(lsl_texture_name(atlas_names.front())), std::to_string(layout.cols),
            std::to_string(layout.rows), std::to_string(layout.count),
            lsl_fps(playback_rate(settings))};
}

} // namespace vantelle
