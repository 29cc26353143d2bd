// The command line as people type it: mistyped names, choice values in their own spelling,
// the version, the help and its examples.
#include "base/constants.h"
#include "shell_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace vantelle {
namespace {

using testing_support::quoted;
using testing_support::read_file_bytes;
using testing_support::run_shell;
using testing_support::run_vantelle_cli;
using testing_support::ShellRun;
using testing_support::TempFolder;

// The sample GIF's path, quoted once here so every command line below can splice it in as a single
// shell word even when the path holds spaces.
const std::string SAMPLE = quoted(VANTELLE_SAMPLE_GIF);

// Keeps the text before the first newline; when there is none, find returns npos and substr takes
// the whole string, so a one-line message is compared whole.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// A mistyped word is a usage error: exit code 2, nothing on standard output, and an error whose
// first line names the word and the nearest valid command or flag; a word with no near match, like
// frobnicate or --zzzzzz, gets the pointer to --help instead.
TEST(CliTypos, NameTheNearestCommandOrFlag)
{
    struct Row {
        std::string arguments, error;
    };
    // The rows cover commands and flags at the top level and inside a command, a wrong letter case
    // ("Estimate"), a single dash ("-quiet"), a bare prefix ("--keep"), a surplus argument and an
    // empty line; in the --scrpit-type=manual-uv row only the part before '=' is named.
    const Row table[] = {
        {"conver x.gif -o out", "vantelle-cli: unknown command \"conver\". Did you mean convert?"},
        {"extarct x.gif -o f", "vantelle-cli: unknown command \"extarct\". Did you mean extract?"},
        {"Estimate x.gif", "vantelle-cli: unknown command \"Estimate\". Did you mean estimate?"},
        {"frobnicate",
         "vantelle-cli: unknown command \"frobnicate\"; run with --help for more information"},
        {"--verison", "vantelle-cli: unknown flag --verison. Did you mean --version?"},
        {"convert x.gif -o out --ping-pnog",
         "vantelle-cli: convert: unknown flag --ping-pnog. Did you mean --ping-pong?"},
        // The mistyped flag is what made -o look missing and 512 look like the input.
        {"convert x.gif --atlas-sise 512",
         "vantelle-cli: convert: unknown flag --atlas-sise. Did you mean --atlas-size?"},
        {"estimate x.gif --scrpit-type=manual-uv",
         "vantelle-cli: estimate: unknown flag --scrpit-type. Did you mean --script-type?"},
        {"batch a.gif -o out --keep", "vantelle-cli: batch: unknown flag --keep. Did you mean "
                                      "--keep-motion?"},
        {"batch a.gif -o out -quiet",
         "vantelle-cli: batch: unknown flag -quiet. Did you mean --quiet?"},
        {"estimate x.gif --zzzzzz",
         "vantelle-cli: estimate: unknown flag --zzzzzz; run with --help for more information"},
        {"extract a.gif b.gif -o f", "vantelle-cli: extract: unexpected argument \"b.gif\"; run "
                                     "with --help for more information"},
        {"help conver", "vantelle-cli: help: unknown command \"conver\". Did you mean convert?"},
        {"", "vantelle-cli: no command given; the commands are estimate, convert, batch, "
             "extract, play-as-sl, help; run with --help for more information"},
    };
    // One folder serves every row, since each row expects the run to stop at a usage error.
    TempFolder temp;
    for (const Row& r : table) {
        SCOPED_TRACE(r.arguments);
        const ShellRun run = run_vantelle_cli(temp, r.arguments);
        EXPECT_EQ(run.exit_code, 2);
        // Only the first line is compared, so later lines of the error may change freely; the
        // whole of err is printed on failure so those lines can still be seen.
        EXPECT_EQ(first_line(run.err), r.error) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// What reaches the export is the window's own text: a variant passed through would be written
// into the scripts as it stands ("all-sides"), read as the default (script type, cull mode) or
// refused ("auto" columns), so every file would differ from the one the window's text makes.
TEST(CliChoices, ReadAnyLetterCaseWithDashOrUnderscoreForSpace)
{
    struct Row {
        std::string typed, exact;
    };
    // The exact side is each value as the help spells it, quoted where it holds spaces; the typed
    // side changes letter case and writes spaces as '-' or '_'. In the ALL_SIDES rows the exact
    // value itself holds an underscore, so "all-sides" must still reach it.
    const Row table[] = {
        {"--script-type manual-uv", "--script-type \"Manual UV\""},
        {"--script-type MANUAL_UV", "--script-type \"Manual UV\""},
        {"--cull keep-every-x-frame", "--cull \"Keep every X frame\""},
        {"--cull Adaptive_Duplicate_Removal", "--cull \"Adaptive duplicate removal\""},
        {"--face all-sides --script-type manual-uv",
         "--face ALL_SIDES --script-type \"Manual UV\""},
        {"--face all_sides", "--face ALL_SIDES"},
        {"--columns auto", "--columns Auto"},
        {"--script-type LLSETTEXTUREANIM", "--script-type llSetTextureAnim"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.typed);
        // A fresh folder for each row, so one row's typed and exact output folders never hold
        // files left by the row before.
        TempFolder temp;
        // Both runs share the input, the atlas size and --every, so the spelling of the choice
        // under test is the only thing that differs between them.
        const auto convert = [&](const std::string& folder, const std::string& flags) {
            return run_vantelle_cli(temp, "convert " + SAMPLE + " -o " +
                                              quoted((temp.path() / folder).string()) +
                                              " --atlas-size 512 --every 3 " + flags);
        };
        const ShellRun typed = convert("typed", r.typed);
        ASSERT_EQ(typed.exit_code, 0) << typed.err;
        const ShellRun exact = convert("exact", r.exact);
        ASSERT_EQ(exact.exit_code, 0) << exact.err;
        // Standard output is read as the written files' names, one per line, relative to the
        // output folder; equal listings mean the same files were written, and the loop below then
        // compares each pair byte for byte.
        EXPECT_EQ(typed.out, exact.out);
        std::istringstream names(exact.out);
        for (std::string name; std::getline(names, name);)
            EXPECT_TRUE(read_file_bytes(temp.path() / "typed" / name) ==
                        read_file_bytes(temp.path() / "exact" / name))
                << name;
    }
}

// A value outside a choice flag's set is a usage error (2) whose message lists the valid values as
// the help spells them, quoting those with spaces, and suggests the nearest one when the typed
// value is close; "texture" is far enough from both to get only the pointer to --help.
TEST(CliChoices, RefuseOtherValuesListingTheValidOnes)
{
    struct Row {
        std::string flags, error;
    };
    // "7" is refused although numbers on either side of it are valid, so --columns takes a fixed
    // list, not a range; the --face rows show that a dot or two spaces are not read as one
    // separator, yet they still draw the ALL_SIDES suggestion.
    const Row table[] = {
        {"--columns 7",
         "vantelle-cli: estimate: --columns: \"7\" is not one of Auto, 1, 2, 3, "
         "4, 5, 6, 8, 10, 12, 16, 20, 24 or 32; run with --help for more information"},
        {"--atlas-size 300",
         "vantelle-cli: estimate: --atlas-size: \"300\" is not one of 512, 1024 or 2048; run with "
         "--help for more information"},
        {"--script-type manual", "vantelle-cli: estimate: --script-type: \"manual\" is not one "
                                 "of llSetTextureAnim or \"Manual UV\". Did you mean \"Manual "
                                 "UV\"?"},
        {"--script-type texture",
         "vantelle-cli: estimate: --script-type: \"texture\" is not one of llSetTextureAnim or "
         "\"Manual UV\"; run with --help for more information"},
        {"--script-type manul-uv",
         "vantelle-cli: estimate: --script-type: \"manul-uv\" is not one of llSetTextureAnim or "
         "\"Manual UV\". Did you mean \"Manual UV\"?"},
        {"--cull keep-every-x",
         "vantelle-cli: estimate: --cull: \"keep-every-x\" is not one of None, \"Keep every X "
         "frame\" or \"Adaptive duplicate removal\". Did you mean \"Keep every X frame\"?"},
        {"--face all.sides", "vantelle-cli: estimate: --face: \"all.sides\" is not one of "
                             "ALL_SIDES, 0, 1, 2, 3, 4 or 5. Did you mean ALL_SIDES?"},
        {"--face \"all  sides\"", "vantelle-cli: estimate: --face: \"all  sides\" is not one of "
                                  "ALL_SIDES, 0, 1, 2, 3, 4 or 5. Did you mean ALL_SIDES?"},
    };
    TempFolder temp;
    for (const Row& r : table) {
        SCOPED_TRACE(r.flags);
        const ShellRun run = run_vantelle_cli(temp, "estimate " + SAMPLE + " " + r.flags);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(first_line(run.err), r.error) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Both spellings print the program's name, a space, APP_VERSION from base/constants.h and a
// newline on standard output, with nothing on standard error and exit code 0.
TEST(CliVersion, PrintsTheProgramsNameAndVersion)
{
    TempFolder temp;
    for (const char* flag : {"--version", "-V"}) {
        SCOPED_TRACE(flag);
        const ShellRun run = run_vantelle_cli(temp, flag);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, "vantelle-cli " + std::string(APP_VERSION) + "\n");
        EXPECT_EQ(run.err, "");
    }
}

// Each row pairs "help X" with X and a help flag; the two outputs must be identical and hold the
// Usage line, which also shows that -h works for batch and that the help command has help of its
// own.
TEST(CliHelp, TheHelpCommandPrintsWhatHelpFlagsPrint)
{
    struct Row {
        std::string command, flags;
    };
    const Row table[] = {{"help", "--help"},
                         {"help convert", "convert --help"},
                         {"help batch", "batch -h"},
                         {"help help", "help --help"}};
    TempFolder temp;
    for (const Row& r : table) {
        SCOPED_TRACE(r.command);
        const ShellRun command = run_vantelle_cli(temp, r.command);
        const ShellRun flags = run_vantelle_cli(temp, r.flags);
        EXPECT_EQ(command.exit_code, 0) << command.err;
        EXPECT_EQ(flags.exit_code, 0) << flags.err;
        EXPECT_EQ(command.out, flags.out);
        EXPECT_NE(command.out.find("Usage: vantelle-cli"), std::string::npos) << command.out;
    }
}

// The option's line of a command's help.
std::string help_line(const std::string& help, const std::string& flag)
{
    // An option's line starts with two spaces and the flag, then a space before its description or
    // a comma before another name; requiring that character stops a flag from matching a longer
    // one that begins with it.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("  " + flag + " ") || line.starts_with("  " + flag + ","))
            return line;
    // The empty result makes the caller's find fail, so a flag missing from the help shows up as a
    // failed expectation.
    return "";
}

// Each setting's line in its command's help, found with help_line, must carry the default as the
// table spells it: a value in parentheses, or a phrase after a colon where there is no single
// value.
TEST(CliHelp, ShowsTheDefaultOfEverySetting)
{
    struct Row {
        std::string command, flag, shows;
    };
    const Row table[] = {
        {"convert", "--atlas-size", "(default 1024)"},
        {"convert", "--columns", "(default Auto)"},
        {"batch", "--face", "(default ALL_SIDES)"},
        {"estimate", "--script-type", "(default llSetTextureAnim)"},
        {"convert", "--cull", "(default None)"},
        {"convert", "--every", "(default 2)"},
        {"convert", "--threshold", "(default 1.5)"},
        {"batch", "--max-frames", "(default 64)"},
        {"convert", "--start", "(default 0)"},
        {"convert", "--end", "(default: the last)"},
        {"estimate", "--fps", "(default: from the source)"},
        {"convert", "--basic", "(default: written)"},
    };
    TempFolder temp;
    for (const Row& r : table) {
        SCOPED_TRACE(r.command + " " + r.flag);
        const ShellRun run = run_vantelle_cli(temp, "help " + r.command);
        ASSERT_EQ(run.exit_code, 0);
        EXPECT_NE(help_line(run.out, r.flag).find(r.shows), std::string::npos) << run.out;
    }
}

// The lines under "Examples:" in a help text.
std::vector<std::string> examples_in(const std::string& help)
{
    std::vector<std::string> found;
    std::istringstream lines(help);
    // in_examples turns on at the line "Examples:" and stays on only while the following lines
    // start with two spaces and the program's name; the first other line resets it, because the
    // else branch assigns the comparison rather than leaving the flag alone.
    bool in_examples = false;
    for (std::string line; std::getline(lines, line);) {
        // substr(2) drops the indent so each example starts with "vantelle-cli", which the test
        // then replaces with the built program's path.
        if (in_examples && line.starts_with("  vantelle-cli "))
            found.push_back(line.substr(2));
        else
            in_examples = line == "Examples:";
    }
    return found;
}

// Each command shows two examples, and every one is a command line the program reads: run in an
// empty folder, each may fail to load its input (1) but none is a usage error (2).
TEST(CliHelp, EveryCommandShowsTwoExamplesThatParse)
{
    TempFolder temp;
    // The top-level help, followed by the help of each command named in the loop below.
    std::vector<std::string> helps = {"help"};
    for (const char* command : {"estimate", "convert", "batch", "extract", "help"})
        helps.push_back(std::string("help ") + command);
    for (const std::string& help : helps) {
        SCOPED_TRACE(help);
        const ShellRun run = run_vantelle_cli(temp, help);
        ASSERT_EQ(run.exit_code, 0);
        const std::vector<std::string> examples = examples_in(run.out);
        EXPECT_EQ(examples.size(), 2u) << run.out;
        for (const std::string& example : examples) {
            SCOPED_TRACE(example);
            TempFolder folder;
            // Each example's leading "vantelle-cli" is replaced by the quoted path of the built
            // program and the rest is run as written, from inside a fresh empty folder, so that
            // any file the example names is absent.
            const std::string program = quoted(VANTELLE_CLI_PATH);
            const ShellRun tried =
                run_shell(folder, "cd " + quoted(folder.path().string()) + " && " + program +
                                      example.substr(std::string("vantelle-cli").size()));
            EXPECT_NE(tried.exit_code, 2) << tried.err;
            // It may fail for want of its files, never for its words.
            EXPECT_EQ(tried.err.find("for more information"), std::string::npos) << tried.err;
        }
    }
}

} // namespace
} // namespace vantelle
