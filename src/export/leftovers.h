#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantelle {

// True when `name` is one atlas_file_name gives for `stem`, at any size and part number:
// "walk_sl_atlas_1024x512_part_04.png" is one of "walk", while "walk2_sl_atlas_..." and
// "walk_sl_atlas_1024x512_part_04 copy.png" are not.
bool is_atlas_name_of(const std::string& name, const std::string& stem);

// The atlases of `stem` in `folder` that `written` does not name, sorted: what an earlier export
// of the same stem left, such as parts 4 and 5 after a 3-part export replaced parts 1 to 3.
// Scripts are not looked at: the Manual UV scripts of "walk" have the very names of the
// texture-animation scripts of "walk_manual_uv". A folder that cannot be listed gives none.
std::vector<std::string> leftover_atlases(const std::filesystem::path& folder,
                                          const std::string& stem,
                                          const std::vector<std::string>& written);

// Removes leftover_atlases(folder, stem, written) and returns their names. Pass the names a
// finished export returned: nothing else in the folder is touched. Throws Error naming the first
// file that could not be removed; those before it are gone.
std::vector<std::string> remove_leftover_atlases(const std::filesystem::path& folder,
                                                 const std::string& stem,
                                                 const std::vector<std::string>& written);

// The lines that tell of leftover atlases of `stem`, one name a line; empty without names.
std::string leftovers_notice(const std::string& stem, const std::vector<std::string>& names);

// The lines that tell which leftover atlases of `stem` were removed; empty without names.
std::string removed_leftovers_notice(const std::string& stem,
                                     const std::vector<std::string>& names);

} // namespace vantelle
