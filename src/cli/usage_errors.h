#pragma once

#include <string>

namespace CLI {
class App;
class ParseError;
} // namespace CLI

namespace vantelle {

// Prints why the command line could not be read, on stderr, as a line starting with the
// program's name: a mistyped command or flag comes first, with the nearest real one ("Did you
// mean convert?"), whatever else is missing. Returns 2, the exit code of a usage error.
int report_usage_error(const CLI::App& app, const CLI::ParseError& error);

// The same for a name given to "help" that no command has.
int report_unknown_command(const CLI::App& app, const std::string& name);

} // namespace vantelle
