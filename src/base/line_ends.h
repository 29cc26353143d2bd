#pragma once

#include <string>
#include <string_view>

namespace vantelle {

// Texts are built with "\n" line feeds; files the user opens get the platform's line separator.
inline std::string with_platform_line_ends(std::string_view text)
{
#ifdef _WIN32
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
#else
    return std::string(text);
#endif
}

} // namespace vantelle
