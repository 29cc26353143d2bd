#include "scripts/placement_guidance.h"

#include "base/setting_choices.h"
#include "scripts/script_writer.h"

#include <exception>
#include <locale>
#include <sstream>

namespace vantelle {
namespace {

bool is_script_name(const std::string& name)
{
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".lsl") == 0;
}

// "a", "a or b", "a, b or c".
std::string alternatives(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

// Which script goes in the prim. A prim plays one texture animation at a time, so every script
// beside the chosen one would fight it.
std::string which_script(std::size_t atlas_count, const std::vector<std::string>& scripts)
{
    if (scripts.empty())
        return "This export has no script: tick Basic loop, Ping-pong or One-shot to get one.";
    if (atlas_count > 1)
        // The controller is written last, after any ticked single-atlas script.
        return "Put one script in the prim: " + scripts.back() + ". It plays the " +
               std::to_string(atlas_count) +
               " atlases in turn; the single-atlas scripts cannot play a split export.";
    if (scripts.size() == 1)
        return "Put one script in the prim: " + scripts.front() + ".";
    return "Put one script in the prim: " + alternatives(scripts) +
           ". They are alternatives; a prim plays one texture animation at a time.";
}

// The rate as a person writes it: 60, 47.5.
std::string rate_text(double rate)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << rate;
    return out.str();
}

} // namespace

std::vector<std::string> placement_guidance(const ExportSettings& settings, std::size_t atlas_count,
                                            const std::vector<std::string>& scripts)
{
    std::vector<std::string> lines{which_script(atlas_count, scripts)};
    if (scripts.empty() || read_script_type(settings) != ScriptType::ManualUv)
        return lines;
    double rate = 0.0;
    try {
        rate = playback_rate(settings);
    } catch (const std::exception&) {
        return lines; // an FPS the export refuses is reported as its failure
    }
    if (rate > MANUAL_UV_MAX_FPS)
        lines.push_back("Manual UV scripts step at most about " + rate_text(MANUAL_UV_MAX_FPS) +
                        " frames a second in-world (their timer runs at the simulator's frame "
                        "rate), so this animation plays slower than its " +
                        rate_text(rate) + " FPS.");
    return lines;
}

std::vector<std::string> placement_guidance(const ExportSettings& settings,
                                            const std::vector<std::string>& written)
{
    std::vector<std::string> scripts;
    for (const std::string& name : written)
        if (is_script_name(name))
            scripts.push_back(name);
    return placement_guidance(settings, written.size() - scripts.size(), scripts);
}

} // namespace vantelle
