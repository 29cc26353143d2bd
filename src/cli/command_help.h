#pragma once

#include <string>

namespace CLI {
class App;
} // namespace CLI

namespace vantelle {

// Adds the command "help [COMMAND]", which stores the command named in `topic`.
CLI::App* add_help_command(CLI::App& app, std::string& topic);

// Words the program's help and each command's: commands listed as such, and examples of their
// use at the end. Call once every command is added.
void add_help_texts(CLI::App& app);

// Prints the help of the command `topic` names, or the program's when it is empty, and returns
// 0; a name no command has is a usage error (2).
int print_help(const CLI::App& app, const std::string& topic);

} // namespace vantelle
