/*
 * Turns the text stored in ExportSettings into typed choices. Script type and cull mode compare
 * the text with fixed constants. Columns and atlas size go through parse_strict_int, which throws
 * Error on text that is not a whole number.
 */
#include "base/setting_choices.h"

#include "base/constants.h"
#include "base/error.h"
#include "base/lenient_parse.h"

#include <algorithm>
#include <limits>

namespace vantelle {

ScriptType read_script_type(const ExportSettings& settings)
{
    // Only the manual-UV text selects ManualUv; every other text gives TextureAnim.
    return settings.script_type_var == SCRIPT_TYPE_MANUAL_UV ? ScriptType::ManualUv
                                                             : ScriptType::TextureAnim;
}

CullMode read_cull_mode(const ExportSettings& settings)
{
    if (settings.cull_mode_var == CULL_KEEP_EVERY_X)
        return CullMode::KeepEveryX;
    if (settings.cull_mode_var == CULL_REMOVE_DUPLICATES)
        return CullMode::RemoveDuplicates;
    return CullMode::None;
}

std::optional<int> read_columns(const ExportSettings& settings)
{
    if (settings.columns_var == AUTO_COLUMNS)
        return std::nullopt;
    const long long fixed = parse_strict_int(settings.columns_var, "Columns");
    // The value is clamped rather than rejected: "0" and "-5" give 1, and a number past int range
    // gives INT_MAX.
    return static_cast<int>(std::clamp<long long>(fixed, 1, std::numeric_limits<int>::max()));
}

int read_atlas_size(const ExportSettings& settings)
{
    const long long size = parse_strict_int(settings.size_var, "Atlas size");
    // The range is checked before the cast, so narrowing to int never truncates; "70000" throws.
    if (size < 1 || size > 65536)
        throw Error("Atlas size must be between 1 and 65536: \"" + settings.size_var + "\"");
    return static_cast<int>(size);
}

} // namespace vantelle
