#pragma once

#include <string>
#include <vector>

namespace vantelle {

// The program's arguments as UTF-8 texts. On Windows `argv` holds them in the system's ANSI code
// page, where a name in Japanese or with an emoji has already lost its characters, so they are
// read again from the UTF-16 command line; elsewhere they are `argv` as given.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Lets a Windows console show the UTF-8 text the program prints (paths, the ✓ of a summary);
// nothing to do elsewhere.
void print_utf8_to_console();

} // namespace vantelle
