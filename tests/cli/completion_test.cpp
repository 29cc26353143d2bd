// The bash and zsh completion scripts offer what the program really takes: their commands,
// flags and choice values are checked against vantelle-cli's own help, so they cannot drift.
#include "shell_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::quoted;
using testing_support::run_shell;
using testing_support::run_vantelle_cli;
using testing_support::ShellRun;
using testing_support::TempFolder;

using Words = std::set<std::string>;

// Paths of the two completion scripts inside the folder the build passes in as
// VANTELLE_PACKAGING_DIR.
const std::string BASH_SCRIPT = std::string(VANTELLE_PACKAGING_DIR) + "/vantelle-cli.bash";
const std::string ZSH_SCRIPT = std::string(VANTELLE_PACKAGING_DIR) + "/_vantelle-cli";

// getline means a trailing newline adds no empty last line, while an empty line in the middle is
// kept.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// getline with a separator drops a final empty part ("a," gives one part) but keeps inner ones
// ("a,,b" gives three), and an empty text gives none.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

// What a help text lists: the commands, each flag's names and the values of the choice flags.
struct HelpLists {
    // commands are the names listed under "Commands:"; flags holds every spelling of every option,
    // short and long alike.
    Words commands, flags;
    std::map<std::string, Words> choices; // by the flag's long name
};

// The choices of a help line "Label: a, b or c (default a)", a text with a space quoted.
Words choices_in(const std::string& description)
{
    // Example: "Label: a, b or c (default a)" keeps "a, b or c", turns its last " or " into ", "
    // and splits at commas, giving a, b and c. A description without " (default ", such as
    // "(default: the last)", or with its colon only after the default, gives an empty set and so
    // is not taken as a choice flag.
    const std::size_t colon = description.find(": ");
    const std::size_t default_at = description.find(" (default ");
    if (colon == std::string::npos || default_at == std::string::npos || colon > default_at)
        return {};
    std::string list = description.substr(colon + 2, default_at - colon - 2);
    const std::size_t last_or = list.rfind(" or ");
    if (last_or != std::string::npos)
        list.replace(last_or, 4, ", ");
    Words values;
    for (std::string value : split(list, ',')) {
        value.erase(0, value.find_first_not_of(' '));
        if (value.size() > 1 && value.front() == '"')
            value = value.substr(1, value.size() - 2);
        values.insert(value);
    }
    return values;
}

HelpLists read_help(const TempFolder& temp, const std::string& command)
{
    // "help " followed by an empty command is plain "help", which gives the top-level help.
    const ShellRun run = run_vantelle_cli(temp, "help " + command);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    HelpLists lists;
    const std::vector<std::string> lines = lines_of(run.out);
    std::string section;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // An unindented line ending in ':' names the section, and the indented lines after it
        // belong to that section until the next such heading.
        if (!line.empty() && line.back() == ':' && line.front() != ' ') {
            section = line;
            continue;
        }
        // Only lines indented by exactly two spaces start an entry; lines indented further are
        // skipped here, although an option's description may still be read from the next line
        // below.
        if (!line.starts_with("  ") || line.size() < 3 || line[2] == ' ')
            continue;
        // The names run from the indent to the next space and are split at commas further down.
        const std::size_t name_end = line.find(' ', 2);
        const std::string names = line.substr(2, name_end - 2);
        if (section == "Commands:") {
            lists.commands.insert(names);
            continue;
        }
        if (section != "Options:" || names.front() != '-')
            continue;
        // The description follows the names' column, or starts the next line when they fill it.
        std::string description;
        const std::size_t gap = line.find("  ", 2);
        if (gap != std::string::npos)
            description = line.substr(line.find_first_not_of(' ', gap));
        else if (i + 1 < lines.size())
            description = lines[i + 1].substr(lines[i + 1].find_first_not_of(' '));
        std::string long_name;
        for (std::string name : split(names, ',')) {
            // Anything from a '{' onward is cut from a name, so text written there does not count
            // as part of the flag.
            name = name.substr(0, name.find('{'));
            lists.flags.insert(name);
            // Choices are keyed by the first long name; an option with no long name would store
            // them under the empty string.
            if (name.starts_with("--") && long_name.empty())
                long_name = name;
        }
        if (Words values = choices_in(description); !values.empty())
            lists.choices[long_name] = values;
    }
    return lists;
}

// A choice as the scripts offer it: spaces written as '-', which the program reads as spaces.
Words as_offered(const Words& choices)
{
    Words offered;
    for (std::string choice : choices) {
        std::replace(choice.begin(), choice.end(), ' ', '-');
        offered.insert(choice);
    }
    return offered;
}

std::string single_quoted(const std::string& text) { return "'" + text + "'"; }

std::vector<std::string> run_script(const TempFolder& temp, const std::string& shell,
                                    const std::string& body)
{
    // Each call overwrites the same probe file, and the temporary ofstream is flushed and closed
    // at the end of its statement, before the shell reads the file.
    const auto file = temp.path() / "completion_probe.sh";
    std::ofstream(file) << body;
    const ShellRun run = run_shell(temp, quoted(shell) + " " + quoted(file.string()));
    // Any error output or nonzero exit fails the calling test; standard output comes back split
    // into lines.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return lines_of(run.out);
}

// What bash offers for `line`, completed at its end the way bash calls the function on Tab:
// the words split at blanks, and an '=' a word of its own, as bash's word breaks make it.
Words bash_offers(const TempFolder& temp, const std::string& line)
{
    // Example: "vantelle-cli convert a.gif --face=all" gives the words vantelle-cli, convert,
    // a.gif, --face, = and all, so COMP_CWORD is 5 and points at "all".
    std::vector<std::string> words;
    for (const std::string& blank_separated : split(line, ' ')) {
        std::string word;
        for (const char c : blank_separated) {
            if (c != '=') {
                word += c;
                continue;
            }
            if (!word.empty())
                words.push_back(word);
            words.push_back("=");
            word.clear();
        }
        if (!word.empty())
            words.push_back(word);
    }
    // split drops the empty part after a trailing blank, so it is added here; the cursor then sits
    // on a new, empty word, as it does after bash reads a space.
    if (line.ends_with(' '))
        words.push_back("");
    std::string array;
    for (const std::string& word : words)
        array += " " + single_quoted(word);
    // The script is sourced, the COMP_ variables are set as bash would set them, the completion
    // function is called directly, and COMPREPLY is printed one item per line.
    const std::vector<std::string> offered =
        run_script(temp, VANTELLE_BASH,
                   "source " + single_quoted(BASH_SCRIPT) + "\nCOMP_WORDS=(" + array +
                       ")\nCOMP_CWORD=" + std::to_string(words.size() - 1) + "\nCOMP_LINE=" +
                       single_quoted(line) + "\nCOMP_POINT=" + std::to_string(line.size()) +
                       "\n_vantelle_cli\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n");
    Words set(offered.begin(), offered.end());
    // With COMPREPLY empty, printf still runs its format once and prints a single empty line, so
    // the empty string is removed to let "nothing offered" compare as an empty set.
    set.erase("");
    return set;
}

// The help is the reference: bash must offer exactly the top-level commands after the program's
// name and after help, and the top-level flags after '-'; for each command, that command's flags
// after '-' and, after each choice flag, its values with spaces written as dashes.
TEST(Completion, BashOffersEachCommandsFlagsAndChoicesAsTheHelpListsThem)
{
    TempFolder temp;
    const HelpLists top = read_help(temp, "");
    EXPECT_EQ(bash_offers(temp, "vantelle-cli "), top.commands);
    EXPECT_EQ(bash_offers(temp, "vantelle-cli -"), top.flags);
    EXPECT_EQ(bash_offers(temp, "vantelle-cli help "), top.commands);
    // Were the help's layout to change, every list read from it could come out empty alike.
    ASSERT_TRUE(read_help(temp, "convert").choices.contains("--script-type"));
    for (const std::string& command : top.commands) {
        SCOPED_TRACE(command);
        const HelpLists help = read_help(temp, command);
        EXPECT_EQ(bash_offers(temp, "vantelle-cli " + command + " in.gif -"), help.flags);
        for (const auto& [flag, values] : help.choices) {
            SCOPED_TRACE(flag);
            EXPECT_EQ(bash_offers(temp, "vantelle-cli " + command + " in.gif " + flag + " "),
                      as_offered(values));
        }
    }
}

TEST(Completion, BashCompletesWhatIsTypedInAnyLetterCase)
{
    struct Row {
        std::string line;
        Words offered;
    };
    // Matching ignores letter case and treats '_', '-' and a space alike, yet each offer keeps the
    // help's spelling; "--columns 1" offers every value that starts with 1, while flags that take
    // free values, and the word after help's command, offer nothing.
    const Row table[] = {
        {"vantelle-cli conv", {"convert"}},
        {"vantelle-cli help ex", {"extract"}},
        {"vantelle-cli help extract ", {}},
        {"vantelle-cli batch a.gif --ke", {"--keep-motion"}},
        {"vantelle-cli convert a.gif --script-type man", {"Manual-UV"}},
        {"vantelle-cli convert a.gif --script-type LLS", {"llSetTextureAnim"}},
        {"vantelle-cli estimate a.gif --cull keep", {"Keep-every-X-frame"}},
        {"vantelle-cli estimate a.gif --cull adaptive_d", {"Adaptive-duplicate-removal"}},
        {"vantelle-cli convert a.gif --face all_", {"ALL_SIDES"}},
        {"vantelle-cli convert a.gif --face all-", {"ALL_SIDES"}},
        {"vantelle-cli convert a.gif --face=all", {"ALL_SIDES"}},
        {"vantelle-cli convert a.gif --atlas-size=", {"512", "1024", "2048"}},
        {"vantelle-cli convert a.gif --columns 1", {"1", "10", "12", "16"}},
        {"vantelle-cli convert a.gif --max-frames ", {}},
        {"vantelle-cli convert a.gif --crop ", {}},
    };
    TempFolder temp;
    for (const Row& r : table) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(bash_offers(temp, r.line), r.offered);
    }
}

// An input completes to files of any extension and to folders, for batch's second input as well,
// while the value of -o or --output completes to folders only.
TEST(Completion, BashCompletesFilesForInputsAndFoldersForTheOutput)
{
    TempFolder temp;
    const std::string base = temp.path().string() + "/";
    std::ofstream(temp.path() / "clip.gif") << "x";
    std::ofstream(temp.path() / "clap.mp4") << "x";
    std::filesystem::create_directory(temp.path() / "clips");
    struct Row {
        std::string line;
        Words offered;
    };
    const Row table[] = {
        {"vantelle-cli convert " + base + "cl",
         {base + "clip.gif", base + "clap.mp4", base + "clips"}},
        {"vantelle-cli batch a.gif " + base + "clip", {base + "clip.gif", base + "clips"}},
        {"vantelle-cli convert a.gif -o " + base + "cl", {base + "clips"}},
        {"vantelle-cli extract a.gif --output " + base, {base + "clips"}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(bash_offers(temp, r.line), r.offered);
    }
}

// zsh's completion system is replaced by stand-ins that print what the script declares: the
// flag declarations of each _arguments call and the commands given to _describe.
std::vector<std::vector<std::string>>
zsh_declarations(const TempFolder& temp, const std::string& state, const std::string& command)
{
    // Each stub prints "@@" before its output, so the returned blocks follow the order of the
    // calls. Called with -C, the _arguments stub drops that flag, prints the declarations, sets
    // state to the value passed in and returns 1; the _describe stub prints the array named by its
    // fourth argument through the (@P) flag. words holds the command line the script sees.
    const std::vector<std::string> lines =
        run_script(temp, VANTELLE_ZSH,
                   "_arguments() {\n"
                   "    print -r -- @@\n"
                   "    if [[ $1 == -C ]]; then shift; print -rl -- \"$@\"; state=" +
                       state +
                       "; return 1; fi\n"
                       "    print -rl -- \"$@\"\n"
                       "}\n"
                       "_describe() { print -r -- @@; print -rl -- \"${(@P)4}\"; }\n"
                       "words=(" +
                       command + ")\nsource " + single_quoted(ZSH_SCRIPT) + "\n");
    std::vector<std::vector<std::string>> blocks;
    for (const std::string& line : lines) {
        // Lines printed before the first "@@" are dropped.
        if (line == "@@")
            blocks.emplace_back();
        else if (!blocks.empty())
            blocks.back().push_back(line);
    }
    return blocks;
}

// The flags of _arguments declarations ("(-o --output)-o[folder]:folder:_files -/"), the values of
// those that list them ("--face[SL face]:face:(ALL_SIDES 0 1)") and the commands a "command"
// argument lists (":command:(estimate convert)").
HelpLists read_declarations(const std::vector<std::string>& declarations)
{
    HelpLists lists;
    for (std::string declaration : declarations) {
        // Example: "(-o --output)-o[folder]:folder:_files -/" loses its leading group, giving the
        // flag -o and no values, because it holds no ":(" ending in ')'; "--face[SL
        // face]:face:(ALL_SIDES 0 1)" gives the flag --face with the values ALL_SIDES, 0 and 1.
        if (declaration.starts_with("("))
            declaration = declaration.substr(declaration.find(')') + 1);
        const std::size_t open = declaration.find(":(");
        Words values;
        if (open != std::string::npos && declaration.ends_with(")"))
            for (const std::string& value :
                 split(declaration.substr(open + 2, declaration.size() - open - 3), ' '))
                values.insert(value);
        // A ":command:" declaration does not start with '-', so it fills commands and is then
        // skipped before the flag step.
        if (declaration.starts_with(":command:"))
            lists.commands = values;
        if (!declaration.starts_with("-"))
            continue;
        const std::string flag = declaration.substr(0, declaration.find_first_of("[:"));
        lists.flags.insert(flag);
        if (!values.empty())
            lists.choices[flag] = values;
    }
    return lists;
}

TEST(Completion, ZshDeclaresEachCommandsFlagsAndChoicesAsTheHelpListsThem)
{
    // An empty VANTELLE_ZSH means zsh is not available, and the test is skipped rather than
    // failed.
    if (std::string(VANTELLE_ZSH).empty())
        GTEST_SKIP() << "zsh is not installed";
    TempFolder temp;
    const HelpLists top = read_help(temp, "");
    // Without a command, the run must make two calls: an _arguments declaring the top-level flags,
    // then a _describe whose entries, "name:description", are cut at the colon into command names.
    const auto start = zsh_declarations(temp, "command", "");
    ASSERT_EQ(start.size(), 2u);
    EXPECT_EQ(read_declarations(start[0]).flags, top.flags);
    Words commands;
    for (const std::string& entry : start[1])
        commands.insert(entry.substr(0, entry.find(':')));
    EXPECT_EQ(commands, top.commands);
    for (const std::string& command : top.commands) {
        SCOPED_TRACE(command);
        const HelpLists help = read_help(temp, command);
        // For each command, the second of its two calls must declare the same flags as the
        // command's help and, with spaces written as dashes, the same choice values; help's
        // declarations must also list the top-level commands.
        const auto blocks = zsh_declarations(temp, "argument", command);
        ASSERT_EQ(blocks.size(), 2u);
        const HelpLists declared = read_declarations(blocks[1]);
        EXPECT_EQ(declared.flags, help.flags);
        std::map<std::string, Words> offered;
        for (const auto& [flag, values] : help.choices)
            offered[flag] = as_offered(values);
        EXPECT_EQ(declared.choices, offered);
        if (command == "help") {
            EXPECT_EQ(declared.commands, top.commands);
        }
    }
}

TEST(Completion, ScriptsPassTheirShellsSyntaxCheck)
{
    TempFolder temp;
    // bash -n and zsh -n parse the scripts without running them, so a syntax error shows even in
    // branches the other tests never reach; the bash check comes first so it still counts when zsh
    // is missing.
    const ShellRun bash = run_shell(temp, quoted(VANTELLE_BASH) + " -n " + quoted(BASH_SCRIPT));
    EXPECT_EQ(bash.exit_code, 0) << bash.err;
    if (std::string(VANTELLE_ZSH).empty())
        GTEST_SKIP() << "zsh is not installed";
    const ShellRun zsh = run_shell(temp, quoted(VANTELLE_ZSH) + " -n " + quoted(ZSH_SCRIPT));
    EXPECT_EQ(zsh.exit_code, 0) << zsh.err;
}

} // namespace
} // namespace vantelle
