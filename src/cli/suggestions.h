#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantelle {

// The one of `choices` that `typed` stands for when letter case is ignored and '-', '_' and ' '
// all count as the same separator ("manual-uv" for "Manual UV", "all-sides" for "ALL_SIDES").
// No value when none does, or when more than one does.
std::optional<std::string> match_choice(std::string_view typed,
                                        const std::vector<std::string>& choices);

// The name in `known` nearest to `typed`, letter case ignored, when it is close enough to be the
// one meant: a few letters wrong, missing, extra or swapped, or `typed` cut short. The earliest
// of equally near names wins. Leading dashes are not compared, so "-pot" finds "--pot" and
// "--o" finds "-o". No value when none is close.
std::optional<std::string> nearest_name(std::string_view typed,
                                        const std::vector<std::string>& known);

} // namespace vantelle
