#pragma once

#include <string>
#include <string_view>

namespace vantelle {

// `text` as a JSON string literal, quotes included (UTF-8 passes through unchanged).
std::string json_string(std::string_view text);

} // namespace vantelle
