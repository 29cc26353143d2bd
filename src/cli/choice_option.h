#pragma once

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
} // namespace CLI

namespace vantelle {

// Adds an option whose value must be one of a choice box's texts. The value may be typed in any
// letter case with '-' or '_' for a space ("manual-uv"); what is stored is the box's own text, so
// nothing past the command line sees the variant. Anything else, or a text that could mean two
// choices, fails the parse with a message listing the valid values. The help line reads
// "«label»: «choices» (default «default_text»)".
CLI::Option* add_choice_option(CLI::App& command, const std::string& name,
                               std::optional<std::string>& value, const std::string& label,
                               const std::vector<std::string>& choices,
                               const std::string& default_text);

// The choices as the help and the messages list them: "a, b or c", a text with a space quoted.
std::string list_choices(const std::vector<std::string>& choices);

} // namespace vantelle
