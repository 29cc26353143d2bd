#pragma once

#include <string>
#include <string_view>

namespace vantelle {

// `text` as it may go to a terminal: control characters (C0, DEL and C1) and bytes that are not
// UTF-8 appear escaped ("\n", "\t", "\x1b", "\u0085"), so a file name can neither break a line
// nor send the terminal a command. Well-formed printable text passes unchanged.
std::string terminal_safe(std::string_view text);

// One error line for standard error: "vantelle-cli: " then `text` made terminal-safe, so
// every line break inside it shows escaped and the line stays one line.
std::string error_line(std::string_view text);

// A failure of a step on a path, in one line: "vantelle-cli: «words» «path»: «message»", the
// path as the user gave it. `words` are the window's words for the step ("Could not load
// file:", "Export failed:").
std::string failure_line(std::string_view words, std::string_view path, std::string_view message);

} // namespace vantelle
