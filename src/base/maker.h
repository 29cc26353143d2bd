#pragma once

#include <string_view>

// Texts supplied by the maker of the program. The scripts' headers and the window's credit
// links read them from here only.
namespace vantelle {

inline constexpr std::string_view MAKER_WEBSITE = "https://harrowlark.example";
inline constexpr std::string_view MAKER_NAME = "Harrowlark";
// The maker's name as the start-up gate sets it in place of a missing logo: two lines, which the
// gate draws in capitals.
inline constexpr std::string_view MAKER_NAME_TWO_LINES = "Harrow\nlark";
inline constexpr std::string_view MAKER_CREDIT_LINE = "Made by Harrowlark";
inline constexpr std::string_view CREATOR_CREDIT = "Created by Harrowlark";

} // namespace vantelle
