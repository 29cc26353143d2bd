#include "cli/usage_errors.h"

#include "cli/cli_messages.h"
#include "cli/suggestions.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

namespace vantelle {
namespace {

std::vector<std::string> command_names(const CLI::App& app)
{
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({}))
        names.push_back(command->get_name());
    return names;
}

std::vector<std::string> flag_names(const CLI::App& command)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

std::string did_you_mean(const std::string& typed, const std::vector<std::string>& known)
{
    const std::optional<std::string> near = nearest_name(typed, known);
    return near ? ". Did you mean " + *near + "?" : "";
}

bool is_flag(const std::string& word) { return word.size() > 1 && word.front() == '-'; }

std::string unknown_flag(const std::string& word, const CLI::App& command)
{
    const std::string flag = word.substr(0, word.find('='));
    return "unknown flag " + flag + did_you_mean(flag, flag_names(command));
}

// What went wrong, without the program's name.
std::string explain(const CLI::App& app, const CLI::ParseError& error)
{
    const std::vector<CLI::App*> given = app.get_subcommands();
    // Words the parser could not place, before the command and in it. A mistyped name explains
    // the rest (a flag's value taken for the input, a required option "missing"), so it is
    // reported before anything else.
    const std::vector<std::string> before = app.remaining(false);
    if (given.empty() && !before.empty() && !is_flag(before.front()))
        return "unknown command \"" + before.front() + "\"" +
               did_you_mean(before.front(), command_names(app));
    for (const std::string& word : before)
        if (is_flag(word))
            return unknown_flag(word, app);
    if (given.empty()) {
        std::string list;
        for (const std::string& name : command_names(app))
            list += (list.empty() ? "" : ", ") + name;
        return "no command given; the commands are " + list;
    }
    const CLI::App& command = *given.front();
    const std::string where = command.get_name() + ": ";
    const std::vector<std::string> in_command = command.remaining();
    for (const std::string& word : in_command)
        if (is_flag(word))
            return where + unknown_flag(word, command);
    if (!in_command.empty())
        return where + "unexpected argument \"" + in_command.front() + "\"";
    return where + error.what();
}

} // namespace

int report_usage_error(const CLI::App& app, const CLI::ParseError& error)
{
    // One line, like every other error: typed words are shown escaped, never sent raw. A
    // suggestion is all the help a typo needs.
    std::string text = explain(app, error);
    if (!text.ends_with('?'))
        text += "; run with --help for more information";
    std::cerr << error_line(text) << "\n";
    return 2;
}

int report_unknown_command(const CLI::App& app, const std::string& name)
{
    std::cerr << error_line("help: unknown command \"" + name + "\"" +
                            did_you_mean(name, command_names(app)))
              << "\n";
    return 2;
}

} // namespace vantelle
