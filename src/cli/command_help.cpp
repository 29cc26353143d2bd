/*
 * Builds the program's help on CLI11: a "help" subcommand that stores the named topic, a footer of
 * examples for each command, and the printing of either the program's help or one command's.
 * add_help_texts looks up each command EXAMPLES names, so it must run after all of them are added.
 * print_help then reads the topic that the help subcommand filled in.
 */
#include "cli/command_help.h"

#include "cli/usage_errors.h"

#include <CLI/CLI.hpp>

#include <array>
#include <iostream>
#include <string_view>

namespace vantelle {
namespace {

struct CommandExamples {
    std::string_view command;
    std::array<std::string_view, 2> lines; // the plainest use, then one with the command's flags
};

// Order matters: the program's footer takes its examples by index, convert's plainest line and
// then estimate's flagged one.
constexpr CommandExamples EXAMPLES[] = {
    {"estimate",
     {"vantelle-cli estimate animation.gif",
      "vantelle-cli estimate clip.mp4 --json --script-type manual-uv"}},
    {"convert",
     {"vantelle-cli convert animation.gif -o out --ping-pong --pot",
      "vantelle-cli convert clip.mp4 -o out --split --max-frames 32"}},
    {"batch",
     {"vantelle-cli batch a.gif b.gif -o out",
      "vantelle-cli batch *.gif -o out --atlas-size 512 --cull keep-every-x-frame --every 3"}},
    {"extract",
     {"vantelle-cli extract clip.mp4 -o frames", "vantelle-cli extract animation.gif -o frames"}},
    {"play-as-sl",
     {"vantelle-cli play-as-sl out -o frames",
      "vantelle-cli play-as-sl out -o frames --script orbit_ping_pong.lsl --mip 2 --seconds 3"}},
    {"help", {"vantelle-cli help", "vantelle-cli help convert"}},
};

// A template, so that it takes both an entry's lines and the std::array built for the program's
// footer.
template <typename Lines> std::string examples_text(const Lines& lines)
{
    std::string out = "Examples:";
    for (const auto& line : lines)
        out += "\n  " + std::string(line);
    return out;
}

} // namespace

CLI::App* add_help_command(CLI::App& app, std::string& topic)
{
    CLI::App* help = app.add_subcommand("help", "Print the help of the program or of a command");
    help->add_option("COMMAND", topic, "The command to explain");
    return help;
}

void add_help_texts(CLI::App& app)
{
    // Relabels the placeholder in the usage line so that it reads COMMAND.
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    const char* choices_note =
        "Choice values may be typed in any letter case, with - or _ for a space: "
        "--script-type manual-uv, --face all-sides.\n\n";
    for (CLI::App* command : app.get_subcommands({}))
        command->group("Commands");
    for (const CommandExamples& examples : EXAMPLES) {
        CLI::App* command = app.get_subcommand(std::string(examples.command));
        // Only commands with a --script-type option get the note on choice values; for the others
        // the note is an empty string.
        const bool has_choices = command->get_option_no_throw("--script-type") != nullptr;
        command->footer((has_choices ? choices_note : "") + examples_text(examples.lines));
    }
    // The program's own help shows the two commands people start with.
    app.footer("Run \"" + app.get_name() +
               " help COMMAND\" for a command's settings, their defaults and examples.\n\n" +
               examples_text(std::array{EXAMPLES[1].lines[0], EXAMPLES[0].lines[1]}));
}

int print_help(const CLI::App& app, const std::string& topic)
{
    if (topic.empty()) {
        // app.help() would show the help of the command given, "help" itself.
        std::cout << app.get_formatter()->make_help(&app, app.get_name(),
                                                    CLI::AppFormatMode::Normal);
        return 0;
    }
    // The topic must match a command's name exactly, with no prefix matching; "help" finds itself.
    for (const CLI::App* command : app.get_subcommands({}))
        if (command->get_name() == topic) {
            std::cout << command->help(app.get_name());
            return 0;
        }
    // Any other topic goes to the shared unknown-command report, whose result is returned as the
    // exit code.
    return report_unknown_command(app, topic);
}

} // namespace vantelle
