/*
 * Gives the program its arguments, and console output, in UTF-8. On Windows it rereads the UTF-16
 * command line and converts each argument with utf8_from_wide.
 */
#include "platform/program_arguments.h"

#include "platform/wide_text.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose declarations it uses.
#include <shellapi.h>
#endif

namespace vantelle {

#if defined(_WIN32)

std::vector<std::string> utf8_arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the command line cannot be split, the ANSI argv is returned as it stands.
    if (!wide)
        return {argv, argv + argc};
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(utf8_from_wide(wide[i]));
    // The caller must free the array CommandLineToArgvW returns, using LocalFree.
    LocalFree(wide);
    return arguments;
}

void print_utf8_to_console() { SetConsoleOutputCP(CP_UTF8); }

#else

std::vector<std::string> utf8_arguments(int argc, char** argv) { return {argv, argv + argc}; }

void print_utf8_to_console() {}

#endif

} // namespace vantelle
