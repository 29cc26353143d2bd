// vantelle-cli: the headless front end. It loads and exports exactly as the window does, with the
// settings given as the texts the window's controls would hold.
#include "base/constants.h"
#include "base/path_text.h"
#include "cli/choice_option.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "cli/play_as_sl.h"
#include "cli/usage_errors.h"
#include "inworld/mip_levels.h"
#include "platform/program_arguments.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    using namespace vantelle;
    // Several image files are one sequence; a folder is the sequence of the images in it.
    const std::string source_help = "GIF, WebP, PNG or video file, a folder of images, or image "
                                    "files (PNG, JPEG, ...) in frame order";
    // CLI11 parses the command line; each subcommand below binds its options straight to these
    // locals.
    CLI::App app{"Turns an animated GIF, WebP or PNG, a short video or an image sequence into "
                 "Second Life texture atlases and LSL scripts.",
                 "vantelle-cli"};
    app.set_version_flag("-V,--version", "vantelle-cli " + std::string(APP_VERSION),
                         "Print the version and exit");
    // Exactly one subcommand must be given. That is why the tests after parsing reach run_extract
    // only when extract was the one chosen.
    app.require_subcommand(1);
    // CLI11 reads /name as a flag on Windows by default; there it is a path from the drive's root.
    app.allow_windows_style_options(false);

    // These locals are shared between subcommands. Only the chosen subcommand's options are
    // parsed, so one `output`, `inputs` or `json` serves each subcommand that declares it.
    std::string input, output;
    std::vector<std::string> inputs, batch_inputs;
    SettingFlags estimate_flags, convert_flags, batch_flags;
    bool json = false, quiet = false, clean = false;

    CLI::App* estimate = app.add_subcommand("estimate", "Print the layout estimate of a source");
    // A required positional vector takes every remaining argument, so several image files form one
    // sequence.
    estimate->add_option("INPUT", inputs, source_help)->required();
    add_setting_flags(*estimate, estimate_flags, true);
    estimate->add_flag("--json", json, "Print one JSON object");

    CLI::App* convert = app.add_subcommand("convert", "Write the atlases and scripts of a source");
    convert->add_option("INPUT", inputs, source_help)->required();
    convert->add_option("-o,--output", output, "Export folder")->required();
    add_setting_flags(*convert, convert_flags, true);
    convert->add_flag("--quiet", quiet, "Print nothing on success");
    convert->add_flag("--clean", clean,
                      "Remove the atlases of the same name that an earlier export left and this "
                      "one did not replace");
    convert->add_flag("--json", json, "Print what was written as one JSON object");

    CLI::App* batch = app.add_subcommand("batch", "Convert many sources into one folder");
    batch
        ->add_option("SOURCE", batch_inputs,
                     "GIF, WebP, PNG, video or image files, or folders of images, each a source")
        ->required();
    batch->add_option("-o,--output", output, "Export folder")->required();
    add_setting_flags(*batch, batch_flags, false);
    batch->add_flag("--quiet", quiet, "Print only the summary");

    CLI::App* extract = app.add_subcommand("extract", "Write the decoded frames as PNG files");
    extract->add_option("INPUT", input, "GIF, WebP, PNG or video file")->required();
    extract->add_option("-o,--output", output, "Frames folder")->required();

    CLI::App* play = app.add_subcommand(
        "play-as-sl", "Play an export as Second Life would and write what the face shows");
    std::string export_folder;
    PlayOptions play_options;
    std::optional<std::string> upload_side;
    play->add_option("EXPORT_FOLDER", export_folder, "A folder an export wrote")->required();
    play->add_option("-o,--output", output, "Folder for the face's pictures")->required();
    // The checks' own words would crowd the help's flag column; the descriptions say the range.
    play->add_option("--mip", play_options.mip_level,
                     "Mip level the face shows, 0 to 4 (default 0)")
        ->type_name("LEVEL")
        ->check(CLI::Range(0, MAX_MIP_LEVEL).description(""));
    play->add_option("--seconds", play_options.seconds, "Seconds to play (default 10)")
        ->type_name("SECONDS")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                // Accepts only text that from_chars reads to its last character as a finite number
                // above zero. "10" and "0.5" pass; "10s", "0", "-1", "+3", "inf" and "nan" fail.
                // An empty return means the value is valid.
                double value = 0.0;
                const auto [end, code] =
                    std::from_chars(text.data(), text.data() + text.size(), value);
                const bool whole = code == std::errc() && end == text.data() + text.size();
                return whole && value > 0.0 && std::isfinite(value)
                           ? ""
                           : "Value " + text + " is not a positive number of seconds";
            },
            ""));
    play->add_option("--script", play_options.script_name,
                     "Script file to play (default the controller, else the basic loop, "
                     "ping-pong or one-shot)")
        ->type_name("NAME");
    add_choice_option(*play, "--upload-side", upload_side, "Largest uploaded side",
                      {"1024", "2048"}, "1024");
    play->add_flag("--json", json, "Print the sizes and the timeline as one JSON object");

    std::string help_topic;
    CLI::App* help = add_help_command(app, help_topic);
    add_help_texts(app);

    // The console is set up before the parse, because the parse may already print help, version or
    // error text.
    print_utf8_to_console();
    // The parse sees the texts from utf8_arguments, not argv itself. argument_texts points into
    // `arguments`, which must stay alive and unchanged until the parse ends.
    const std::vector<std::string> arguments = utf8_arguments(argc, argv);
    std::vector<const char*> argument_texts;
    for (const std::string& argument : arguments)
        argument_texts.push_back(argument.c_str());
    // CallForHelp and CallForVersion derive from CLI::ParseError, so they must be caught first.
    // Otherwise a help or version request would be reported as a usage error. app.exit prints them
    // and returns their exit code.
    try {
        app.parse(static_cast<int>(argument_texts.size()), argument_texts.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return report_usage_error(app, e);
    }

    if (*help)
        return print_help(app, help_topic);

    // Paths are built only after parsing, from the UTF-8 texts, through path_from_utf8.
    const auto path = [](const std::string& text) { return path_from_utf8(text); };
    const auto paths = [&](const std::vector<std::string>& texts) {
        std::vector<std::filesystem::path> all;
        for (const std::string& text : texts)
            all.push_back(path(text));
        return all;
    };
    if (*estimate)
        return run_estimate(paths(inputs), estimate_flags, json);
    if (*convert)
        return run_convert(paths(inputs), path(output), convert_flags, quiet, json, clean);
    if (*batch)
        return run_batch(paths(batch_inputs), path(output), batch_flags, quiet);
    if (*play) {
        // The flag is optional. Without it, max_side keeps the value PlayOptions starts with; with
        // it, stoi reads the chosen text, whose choices are 1024 and 2048.
        if (upload_side)
            play_options.max_side = std::stoi(*upload_side);
        return run_play_as_sl(path(export_folder), play_options, path(output), json);
    }
    return run_extract(path(input), path(output));
}
