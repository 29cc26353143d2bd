/*
 * Registers CLI11 options whose value must be one of a fixed list of texts. A transform maps each
 * typed value to its exact choice through match_choice, or fails with a message that lists the
 * choices and may suggest one from nearest_name. list_choices formats the same list for the help
 * line and for errors.
 */
#include "cli/choice_option.h"

#include "cli/suggestions.h"

#include <CLI/CLI.hpp>

namespace vantelle {
namespace {

std::string shown(const std::string& choice)
{
    // Only a choice containing a space is quoted, so a text with a space still reads as one item
    // in a list.
    return choice.find(' ') == std::string::npos ? choice : "\"" + choice + "\"";
}

} // namespace

std::string list_choices(const std::vector<std::string>& choices)
{
    std::string out;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0)
            out += i + 1 == choices.size() ? " or " : ", ";
        out += shown(choices[i]);
    }
    return out;
}

CLI::Option* add_choice_option(CLI::App& command, const std::string& name,
                               std::optional<std::string>& value, const std::string& label,
                               const std::vector<std::string>& choices,
                               const std::string& default_text)
{
    // As a transform, not a check, the text the lambda leaves in `typed` is what CLI11 stores.
    const auto check = [choices](std::string& typed) -> std::string {
        if (const std::optional<std::string> exact = match_choice(typed, choices)) {
            // The canonical text replaces what was typed, so later code sees only exact choice
            // texts.
            typed = *exact;
            return {};
        }
        std::string message = "\"" + typed + "\" is not one of " + list_choices(choices);
        if (const std::optional<std::string> near = nearest_name(typed, choices))
            message += ". Did you mean " + shown(*near) + "?";
        // A non-empty returned string makes CLI11 reject the value with this text as the error.
        return message;
    };
    return command
        .add_option(name, value,
                    label + ": " + list_choices(choices) + " (default " + shown(default_text) + ")")
        ->transform(CLI::Validator(check, ""));
}

} // namespace vantelle
