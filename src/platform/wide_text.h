#pragma once

#if defined(_WIN32)

#include <string>
#include <string_view>

namespace vantelle {

// Windows takes names and texts as UTF-16; the program keeps them as UTF-8. Invalid sequences
// become U+FFFD either way.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

} // namespace vantelle

#endif
