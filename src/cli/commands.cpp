#include "cli/commands.h"

#include "atlas/atlas_builder.h"
#include "base/error.h"
#include "base/failure_text.h"
#include "base/path_text.h"
#include "cli/cli_messages.h"
#include "cli/json_report.h"
#include "cli/lenient_notices.h"
#include "cli/spooled_input.h"
#include "export/batch.h"
#include "export/cells_ahead.h"
#include "export/export.h"
#include "export/leftovers.h"
#include "frames/passed_picture.h"
#include "imaging/png_io.h"
#include "platform/interrupt.h"
#include "platform/terminal.h"
#include "scripts/placement_guidance.h"
#include "studio/load_source.h"
#include "studio/studio_operations.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

namespace vantelle {
namespace {

// A source as the user named it and as the loaders read it: "-" is standard input, read from a
// spooled copy. Several files are one image sequence; `file` is the first, which names it.
struct Input {
    std::filesystem::path file;
    std::vector<std::filesystem::path> files;
    std::string given;
};

// Returns 2 after printing a usage error, or 0. `tell` prints what the lenient readers replaced.
int apply_flags_or_report(const SettingFlags& flags, Studio& studio, bool tell = true)
{
    try {
        apply_setting_flags(studio, flags);
    } catch (const UsageError& e) {
        std::cerr << error_line(std::string(e.what()) + "; run with --help for more information")
                  << "\n";
        return 2;
    }
    // The window's lenient readers stand, but a value typed on the command line that they
    // replace is worth a word: the user cannot see the control fall back.
    if (tell)
        for (const std::string& notice : lenient_notices(flags, studio.settings))
            std::cerr << error_line(notice) << "\n";
    // Like the window, which offers the setting only then, the export heeds it only for frames
    // that are all opaque; the user should know the atlas keeps its alpha.
    if (tell && flags.opaque && !studio.frames.empty()) {
        bool opaque = false;
        try {
            opaque = every_frame_opaque(selected_source_frames(studio));
        } catch (const std::exception&) {
            opaque = true; // the export reports what is wrong with the selection
        }
        if (!opaque)
            std::cerr << error_line("--opaque: a selected frame has transparent pixels; the atlas "
                                    "keeps its alpha")
                      << "\n";
    }
    return 0;
}

// What the load has to tell besides success (a video cut at the frame cap, its transparency
// lost), on stderr.
void report_load_notice(const Studio& studio)
{
    for (const LoadNotice& notice : load_notices(studio))
        std::cerr << error_line(notice.text) << "\n";
}

// The load box's words for a load that failed, on one line with the path as given.
void report_load_failure(const Input& input, const std::exception& e)
{
    std::cerr << failure_line("Could not load file:", input.given,
                              failure_text(e, "load " + path_to_utf8(input.file.filename())))
              << "\n";
}

// `given` as the loaders read it, spooling standard input into `spooled` for "-". Returns 1
// after reporting why standard input cannot be read, or 0.
int open_input(const std::vector<std::filesystem::path>& given,
               std::optional<SpooledInput>& spooled, Input& input)
{
    input = {given.front(), given, path_to_utf8(given.front())};
    if (given.size() > 1) {
        input.given += " (and " + std::to_string(given.size() - 1) + " more)";
        return 0;
    }
    if (given.front() != "-")
        return 0;
    try {
        if (standard_input_is_terminal())
            throw Error("standard input is a terminal; pipe a GIF or video into it, or give the "
                        "file's path");
        set_standard_input_binary();
        spooled.emplace(std::cin);
    } catch (const std::exception& e) {
        report_load_failure(input, e);
        return 1;
    }
    input.file = spooled->path();
    input.files = {input.file};
    return 0;
}

// The export box's words for a failed export into `folder`, on one line.
void report_export_failure(const std::filesystem::path& folder, const std::string& message)
{
    std::cerr << failure_line("Export failed:", path_to_utf8(folder), message) << "\n";
}

// Each line of `text` made terminal-safe, the line breaks kept.
std::string terminal_safe_lines(const std::string& text)
{
    std::string out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out += terminal_safe(std::string_view(text).substr(start, end - start)) + "\n";
    return out + terminal_safe(std::string_view(text).substr(start));
}

// The window's load, then the flags on top of what the load reset. Returns the exit code of a
// failure, or 0. `tell` prints the load's notice and what the lenient readers replaced.
// `task` may stop the load: the exit code is then INTERRUPTED_EXIT_CODE, after its line.
int load_with_flags(const Input& input, const SettingFlags& flags, Studio& studio, bool tell = true,
                    const TaskToken& task = TaskToken::unattended())
{
    // An image sequence's frames last as long as the FPS says, so the FPS comes before its load.
    if (flags.fps)
        studio.settings.fps_var = *flags.fps;
    try {
        load_sources(studio, input.files, task);
    } catch (const Cancelled&) {
        std::cerr << interrupted_line("", {}) << "\n";
        return INTERRUPTED_EXIT_CODE;
    } catch (const std::exception& e) {
        report_load_failure(input, e);
        return 1;
    }
    if (tell)
        report_load_notice(studio);
    return apply_flags_or_report(flags, studio, tell);
}

// A bar redrawn in place on stderr; drawn only when stderr is a terminal.
class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : enabled_(enabled && stderr_is_terminal()) {}
    ~ProgressBar()
    {
        if (drawn_)
            std::fputs("\n", stderr);
    }
    void show(const std::string& label, int done, int total)
    {
        if (!enabled_ || total <= 0)
            return;
        constexpr int width = 30;
        const int filled = done * width / total;
        std::fprintf(stderr, "\r%s [%s%s] %d/%d", label.c_str(), std::string(filled, '#').c_str(),
                     std::string(width - filled, '.').c_str(), done, total);
        std::fflush(stderr);
        drawn_ = true;
    }

private:
    bool enabled_;
    bool drawn_ = false;
};

} // namespace

int run_estimate(const std::vector<std::filesystem::path>& given, const SettingFlags& flags,
                 bool json)
{
    std::optional<SpooledInput> spooled;
    Input input;
    if (const int failure = open_input(given, spooled, input))
        return failure;
    Studio studio;
    if (const int failure = load_with_flags(input, flags, studio))
        return failure;
    const EstimateTexts texts = compute_estimate(studio);
    if (!json) {
        std::cout << texts.estimate << "\n\n"
                  << texts.warning << "\n\n"
                  << info_label_text(studio) << "\n";
        return 0;
    }
    std::cout << one_line_json(
                     estimate_json(studio, texts, lenient_notices(flags, studio.settings)))
              << "\n";
    return 0;
}

namespace {

// Tells of, or with `clean` removes, the atlases of an earlier export of `stem` that this finished
// export did not replace. Returns the exit code.
int report_leftovers(const std::filesystem::path& folder, const std::string& stem,
                     const std::vector<std::string>& written, bool quiet, bool clean)
{
    if (!clean) {
        if (const std::string notice =
                leftovers_notice(stem, leftover_atlases(folder, stem, written));
            !notice.empty())
            std::cerr << terminal_safe_lines(notice)
                      << "\nRun convert with --clean to remove them.\n";
        return 0;
    }
    try {
        const std::vector<std::string> removed = remove_leftover_atlases(folder, stem, written);
        if (!quiet && !removed.empty())
            std::cerr << terminal_safe_lines(removed_leftovers_notice(stem, removed)) << "\n";
    } catch (const std::exception& e) {
        report_export_failure(folder, failure_text(e, "remove the earlier atlases"));
        return 1;
    }
    return 0;
}

// How convert tells of its export on standard output.
struct ConvertOutput {
    bool quiet = false; // nothing on success
    bool json = false;  // one JSON object of what was written
    bool clean = false; // remove the atlases an earlier export of the stem left
};

// Exports the loaded studio and reports as convert does, or gives no value when a cell it needs
// was not made ahead and its frame kept no picture. An interrupt stops it between two files.
std::optional<int> export_and_report(const Studio& studio, const Input& input,
                                     const std::filesystem::path& folder, ConvertOutput output,
                                     const MadeAhead* made_ahead)
{
    std::vector<std::string> written;
    try {
        ProgressBar bar(!output.quiet);
        const TaskToken task(
            [&](const TaskStep& step) { bar.show("Atlases", step.done, step.total); },
            &interrupt_requested());
        written = export_to(studio, folder, export_stem(input.file), task, made_ahead);
    } catch (const PictureNotHeld&) {
        return std::nullopt;
    } catch (const Cancelled& e) {
        std::cerr << interrupted_line(path_to_utf8(folder), e.written()) << "\n";
        return INTERRUPTED_EXIT_CODE;
    } catch (const std::exception& e) {
        report_export_failure(folder, failure_text(e, "export the atlases and scripts"));
        return 1;
    }
    if (output.json) {
        try {
            std::cout << one_line_json(export_json(studio, folder, written)) << "\n";
        } catch (const std::exception& e) {
            report_export_failure(folder, failure_text(e, "describe the export"));
            return 1;
        }
    } else if (!output.quiet) {
        // A name is shown escaped where it holds control characters; --json holds them as JSON
        // escapes.
        for (const std::string& name : written)
            std::cout << terminal_safe(name) << "\n";
    }
    // A warning, not a failure: every file is written. --quiet silences only the list.
    if (const std::string notes = export_notes(written); !notes.empty())
        std::cerr << terminal_safe_lines(notes) << "\n";
    const int code =
        report_leftovers(folder, export_stem(input.file), written, output.quiet, output.clean);
    // Beside the notes on standard error, so standard output stays the list of files; --json
    // holds the same lines.
    if (code == 0 && !output.quiet && !output.json)
        for (const std::string& line : placement_guidance(studio.settings, written))
            std::cerr << terminal_safe(line) << "\n";
    return code;
}

// A source converted without holding its pictures: each cell is made as its frame is decoded.
// No value when that cannot be done for this source and these settings; the source is then
// loaded whole. `told` is set once the notices are printed.
std::optional<int> convert_passing(const Input& input, const std::filesystem::path& folder,
                                   const SettingFlags& flags, ConvertOutput output, bool& told)
{
    // Several files are an image sequence, which loads the usual way.
    if (input.files.size() > 1)
        return std::nullopt;
    Studio studio;
    MadeAhead made;
    try {
        const TaskToken task({}, &interrupt_requested());
        if (!load_for_export(
                studio, input.file, [&](Studio& planned) { apply_setting_flags(planned, flags); },
                made, task))
            return std::nullopt;
    } catch (const Cancelled&) {
        std::cerr << interrupted_line("", {}) << "\n";
        return INTERRUPTED_EXIT_CODE;
    } catch (const std::exception& e) {
        report_load_failure(input, e);
        return 1;
    }
    report_load_notice(studio);
    told = true;
    if (const int failure = apply_flags_or_report(flags, studio))
        return failure;
    return export_and_report(studio, input, folder, output, &made);
}

} // namespace

int run_convert(const std::vector<std::filesystem::path>& given,
                const std::filesystem::path& folder, const SettingFlags& flags, bool quiet,
                bool json, bool clean)
{
    std::optional<SpooledInput> spooled;
    Input input;
    if (const int failure = open_input(given, spooled, input))
        return failure;
    const ConvertOutput output{quiet, json, clean};
    // After the spooling, which a Ctrl-C ends at once: from here on the work stops at its next
    // step, the spool and every temporary file go, and the finished files stay whole.
    const StopOnInterrupt stop_on_interrupt;
    // A long source held whole takes memory and time; only its cells are needed here.
    bool told = false;
    if (const std::optional<int> code = convert_passing(input, folder, flags, output, told))
        return *code;
    Studio studio;
    const TaskToken task({}, &interrupt_requested());
    if (const int failure = load_with_flags(input, flags, studio, !told, task))
        return failure;
    return export_and_report(studio, input, folder, output, nullptr).value();
}

int run_batch(const std::vector<std::filesystem::path>& sources,
              const std::filesystem::path& folder, const SettingFlags& flags, bool quiet)
{
    Studio studio;
    if (const int failure = apply_flags_or_report(flags, studio))
        return failure;
    std::size_t failed = 0;
    const StopOnInterrupt stop_on_interrupt;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        ProgressBar bar(!quiet);
        const TaskToken task(
            [&](const TaskStep& step) {
                if (step.kind == TaskStepKind::AtlasesWritten)
                    bar.show("File " + std::to_string(i + 1) + "/" + std::to_string(sources.size()),
                             step.done, step.total);
            },
            &interrupt_requested());
        // One file at a time, so that each failure is told with the path it was given by.
        const BatchResult result = batch_process(studio, {sources[i]}, folder, task);
        if (result.stopped) {
            std::cerr << error_line("Interrupted after " + std::to_string(i) + " of " +
                                    std::to_string(sources.size()) + " files.")
                      << "\n";
            return INTERRUPTED_EXIT_CODE;
        }
        const std::vector<std::string>& failures = result.failures;
        if (failures.empty())
            continue;
        ++failed;
        // The batch names the file before its message; the path as given replaces the name.
        std::string message = failures.front();
        const std::string name = path_to_utf8(sources[i].filename()) + ": ";
        if (message.rfind(name, 0) == 0)
            message.erase(0, name.size());
        std::cerr << failure_line("Batch could not convert", path_to_utf8(sources[i]), message)
                  << "\n";
    }
    if (failed == 0) {
        std::cout << batch_summary({}) << "\n";
        return 0;
    }
    std::cerr << error_line("Batch finished with errors: " + std::to_string(failed) + " of " +
                            std::to_string(sources.size()) + " files failed.")
              << "\n";
    return 1;
}

int run_extract(const std::filesystem::path& given, const std::filesystem::path& folder)
{
    std::optional<SpooledInput> spooled;
    Input input;
    if (const int failure = open_input({given}, spooled, input))
        return failure;
    Studio studio;
    if (const int failure = load_with_flags(input, SettingFlags{}, studio))
        return failure;
    try {
        create_output_folder(folder);
        for (std::size_t i = 0; i < studio.frames.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%04zu.png", i);
            write_png(*studio.frames[i]->image.pixels(), folder / name);
            std::cout << studio.frames[i]->duration_ms << "\n";
        }
    } catch (const std::exception& e) {
        report_export_failure(folder, failure_text(e, "write the frames"));
        return 1;
    }
    return 0;
}

} // namespace vantelle
