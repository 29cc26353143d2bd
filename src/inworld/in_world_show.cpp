/*
 * Builds the window's in-world view of an export made in memory. The distance becomes a mip level,
 * chosen_script picks the script, and one pass of it is played at the upload side picked from all
 * atlas sizes; the upload report and placement guidance become text lines. entry_duration_ms turns
 * timeline times into how long each picture stays.
 */
#include "inworld/in_world_show.h"

#include "base/error.h"
#include "inworld/timeline.h"
#include "inworld/upload_report.h"
#include "scripts/placement_guidance.h"

#include <algorithm>
#include <cmath>

namespace vantelle {

int distance_mip_level(Distance distance)
{
    switch (distance) {
    case Distance::Near: return 0;
    case Distance::Medium: return 2;
    case Distance::Far: return 4;
    }
    // Reached only for a value outside the three named distances.
    return 0;
}

InWorldShow in_world_show(const MadeExport& made, const ExportSettings& settings, Distance distance)
{
    std::vector<Size> sizes;
    for (const MadeAtlas& atlas : made.atlases)
        sizes.push_back(atlas.picture.size());
    // A single atlas with no script ticked has nothing that plays it.
    if (made.scripts.empty())
        throw Error("No script is ticked; tick Basic loop, Ping-pong or One-shot to see the "
                    "export play.");
    PlayOptions options;
    options.script_name = chosen_script(made, "");
    options.mip_level = distance_mip_level(distance);
    options.max_side = upload_side_for(sizes);
    InWorldShow show;
    // The pass length comes from the plan before playing, so the timeline spans exactly one pass.
    show.pass_seconds = one_pass_seconds(made_script_plan(made, options.script_name));
    options.seconds = show.pass_seconds;
    show.playback = play_export(made, options);

    show.lines.push_back("Playing " + options.script_name);
    for (std::string& line : upload_report(sizes, options.max_side, settings.pot_height_var))
        show.lines.push_back(std::move(line));
    std::vector<std::string> scripts;
    for (const ScriptFile& script : made.scripts)
        scripts.push_back(script.name);
    for (std::string& line : placement_guidance(settings, made.atlases.size(), scripts))
        show.lines.push_back(std::move(line));
    return show;
}

int entry_duration_ms(const InWorldShow& show, std::size_t index)
{
    const std::vector<TimelineEntry>& entries = show.playback.timeline;
    // With entries at 0.0 and 0.1 and a 0.3 second pass, entry 0 lasts 100 ms and entry 1, the
    // last, 200 ms; `index` must be inside the timeline.
    const double end = index + 1 < entries.size() ? entries[index + 1].time : show.pass_seconds;
    // The floor of 1 keeps two entries at the same time from giving a zero delay.
    return std::max(1, static_cast<int>(std::lround(1000.0 * (end - entries[index].time))));
}

} // namespace vantelle
