#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantelle {

// The inventory name Second Life gives a texture uploaded from `file_name`: the last extension
// dropped, each control byte other than a line feed, each byte outside ASCII and each '|' turned
// into '?', line feeds removed, surrounding spaces trimmed, then cut to 63 bytes.
std::string uploaded_texture_name(std::string_view file_name);

// What to tell the user when Second Life would rename any of the PNG atlases among
// `written_names` (the file names an export wrote; scripts are skipped): every name the scripts
// use that changes, with its name after upload, and how to avoid it. Empty when every atlas keeps
// its name.
std::string upload_rename_notice(const std::vector<std::string>& written_names);

// What to tell the user when any of the PNG atlases among `written_names` has a name that is not
// valid UTF-8 (possible on Linux) and keeps, after upload, the name the scripts give it (each
// invalid byte replaced by '?'): those names, listed. Atlases that Second Life renames are left
// to upload_rename_notice. Empty when there is no such atlas.
std::string invalid_name_notice(const std::vector<std::string>& written_names);

} // namespace vantelle
