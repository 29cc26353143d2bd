#pragma once

#include "support/test_paths.h"

#include <string>

namespace vantelle::testing_support {

struct ShellRun {
    int exit_code;
    std::string out, err;
};

// Runs `command` (UTF-8) through the shell with its output caught in files under `temp`.
ShellRun run_shell(const TempFolder& temp, const std::string& command);

// The built vantelle-cli with `arguments`, as a user would run it.
ShellRun run_vantelle_cli(const TempFolder& temp, const std::string& arguments);

// `text` in double quotes for the shell.
std::string quoted(const std::string& text);

} // namespace vantelle::testing_support
