#pragma once

#include <string>
#include <string_view>

namespace vantelle {

// Whether `text` is well-formed UTF-8: no stray continuation byte, no sequence cut short, no
// overlong form, no surrogate and nothing beyond U+10FFFF.
bool is_valid_utf8(std::string_view text);

// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by
// `replacement`, one for one; well-formed characters pass unchanged.
std::string with_invalid_utf8_replaced(std::string_view text, char replacement);

} // namespace vantelle
