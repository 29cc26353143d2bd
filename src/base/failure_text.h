#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vantelle {

// What a command shows for a failure while `doing` something ("load clip.mp4", "export the
// atlases"): an Error's own words; for an allocation that failed anywhere below, a sentence in
// place of the bare name of the exception ("std::bad_alloc" tells a user nothing).
std::string failure_text(const std::exception& failure, std::string_view doing);

} // namespace vantelle
