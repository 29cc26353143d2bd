#pragma once

#include <QString>

#include <string>
#include <vector>

namespace vantelle {

// What a stopped export tells: which files it wrote whole, and that nothing else changed. A long
// list is shortened to its first and last names, so the message stays on the screen.
QString stopped_export_text(const std::vector<std::string>& written);

} // namespace vantelle
