#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantelle {

// Paths travel through messages, settings and libraries as UTF-8 text on every system.
inline std::string path_to_utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path path_from_utf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The last extension in lower case (".gif" for "Cat.GIF"), or "" when there is none;
// path::extension() treats a name that only begins with a dot as having none.
inline std::string lower_case_extension(const std::filesystem::path& path)
{
    std::string extension = path_to_utf8(path.filename().extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace vantelle
