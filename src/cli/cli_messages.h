#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// The exit code of a command stopped by an interrupt, as shells report a process ended by SIGINT.
inline constexpr int INTERRUPTED_EXIT_CODE = 130;

// The line telling what a command stopped by Ctrl-C wrote whole into `folder` before it stopped
// (every other name there is as it was): "vantelle-cli: Interrupted; nothing was written." or
// "vantelle-cli: Interrupted; wrote a.png, b.png in out; nothing else was changed."
std::string interrupted_line(std::string_view folder, const std::vector<std::string>& written);

} // namespace vantelle
