#include "cli/commands.h"

#include "base/failure_text.h"
#include "base/path_text.h"
#include "export/batch.h"
#include "export/cells_ahead.h"
#include "export/export.h"
#include "export/leftovers.h"
#include "imaging/png_io.h"
#include "platform/terminal.h"
#include "sources/passed_picture.h"
#include "studio/load_source.h"
#include "studio/studio_operations.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

namespace vantelle {
namespace {

// Returns 2 after printing a usage error, or 0.
int apply_flags_or_report(const SettingFlags& flags, Studio& studio)
{
    try {
        apply_setting_flags(studio, flags);
    } catch (const UsageError& e) {
        std::cerr << e.what() << "\nRun with --help for more information.\n";
        return 2;
    }
    return 0;
}

// The load box's words for a load that failed.
void report_load_failure(const std::filesystem::path& input, const std::exception& e)
{
    std::cerr << "Could not load file:\n"
              << failure_text(e, "load " + path_to_utf8(input.filename())) << "\n";
}

// The window's load, then the flags on top of what the load reset. Returns the exit code of a
// failure, or 0.
int load_with_flags(const std::filesystem::path& input, const SettingFlags& flags, Studio& studio)
{
    try {
        load_any_source(studio, input);
    } catch (const std::exception& e) {
        report_load_failure(input, e);
        return 1;
    }
    return apply_flags_or_report(flags, studio);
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

// A scalar as JSON text. UTF-8 passes through; a byte that is not UTF-8 becomes U+FFFD.
std::string scalar_json(const nlohmann::ordered_json& value)
{
    const std::string dumped =
        value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // Backspace and form feed keep the \u form this output has always had, where nlohmann
    // writes \b and \f. Every backslash of the dump starts an escape, so pairs are read whole.
    std::string out;
    for (std::size_t i = 0; i < dumped.size(); ++i) {
        out += dumped[i];
        if (dumped[i] != '\\' || i + 1 == dumped.size())
            continue;
        const char escaped = dumped[++i];
        out += escaped == 'b' ? "u0008" : escaped == 'f' ? "u000c" : std::string(1, escaped);
    }
    return out;
}

// `value` on one line with a blank after every comma and colon, the layout scripts reading
// `estimate --json` have always seen; nlohmann's compact dump has no blanks.
std::string one_line_json(const nlohmann::ordered_json& value)
{
    std::string out;
    if (value.is_object()) {
        for (const auto& [key, item] : value.items())
            out += (out.empty() ? "" : ", ") + scalar_json(key) + ": " + one_line_json(item);
        return "{" + out + "}";
    }
    if (value.is_array()) {
        for (const nlohmann::ordered_json& item : value)
            out += (out.empty() ? "" : ", ") + one_line_json(item);
        return "[" + out + "]";
    }
    return scalar_json(value);
}

} // namespace

int run_estimate(const std::filesystem::path& input, const SettingFlags& flags, bool json)
{
    Studio studio;
    if (const int failure = load_with_flags(input, flags, studio))
        return failure;
    const EstimateTexts texts = compute_estimate(studio);
    // A fresh warning line starts in the warning style and keeps it when the estimate fails.
    const bool warning_style = !texts.valid || texts.warning_style == WarningStyle::Warning;
    const std::string info = info_label_text(studio);
    if (!json) {
        std::cout << texts.estimate << "\n\n" << texts.warning << "\n\n" << info << "\n";
        return 0;
    }
    std::vector<int> durations;
    for (const FramePtr& frame : studio.frames)
        durations.push_back(frame->duration_ms);
    const nlohmann::ordered_json result = {
        {"estimate", texts.estimate},
        {"warning", texts.warning},
        {"warning_style", warning_style ? "warning" : "muted"},
        {"info", info},
        {"fps", studio.settings.fps_var},
        {"frame_count", studio.frames.size()},
        {"durations_ms", durations},
        {"pot_height", studio.settings.pot_height_var},
        {"keep_motion", studio.settings.keep_motion_var},
    };
    std::cout << one_line_json(result) << "\n";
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
            std::cerr << notice << "\nRun convert with --clean to remove them.\n";
        return 0;
    }
    try {
        const std::vector<std::string> removed = remove_leftover_atlases(folder, stem, written);
        if (!quiet && !removed.empty())
            std::cerr << removed_leftovers_notice(stem, removed) << "\n";
    } catch (const std::exception& e) {
        std::cerr << failure_text(e, "remove the earlier atlases") << "\n";
        return 1;
    }
    return 0;
}

// Exports the loaded studio and reports as convert does, or gives no value when a cell it needs
// was not made ahead and its frame kept no picture.
std::optional<int> export_and_report(const Studio& studio, const std::filesystem::path& input,
                                     const std::filesystem::path& folder, bool quiet, bool clean,
                                     const MadeAhead* made_ahead)
{
    std::vector<std::string> written;
    try {
        ProgressBar bar(!quiet);
        written = export_to(
            studio, folder, export_stem(input),
            [&](int done, int total) { bar.show("Atlases", done, total); }, made_ahead);
    } catch (const PictureNotHeld&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        std::cerr << "Export failed:\n"
                  << failure_text(e, "export the atlases and scripts") << "\n";
        return 1;
    }
    if (!quiet)
        for (const std::string& name : written)
            std::cout << name << "\n";
    // A warning, not a failure: every file is written. --quiet silences only the list.
    if (const std::string notes = export_notes(written); !notes.empty())
        std::cerr << notes << "\n";
    return report_leftovers(folder, export_stem(input), written, quiet, clean);
}

// A source converted without holding its pictures: each cell is made as its frame is decoded.
// No value when that cannot be done for this source and these settings; the source is then
// loaded whole.
std::optional<int> convert_passing(const std::filesystem::path& input,
                                   const std::filesystem::path& folder, const SettingFlags& flags,
                                   bool quiet, bool clean)
{
    Studio studio;
    MadeAhead made;
    try {
        load_for_export(
            studio, input, [&](Studio& planned) { apply_setting_flags(planned, flags); }, made);
    } catch (const PictureNotHeld&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        report_load_failure(input, e);
        return 1;
    }
    if (const int failure = apply_flags_or_report(flags, studio))
        return failure;
    return export_and_report(studio, input, folder, quiet, clean, &made);
}

} // namespace

int run_convert(const std::filesystem::path& input, const std::filesystem::path& folder,
                const SettingFlags& flags, bool quiet, bool clean)
{
    // A long source held whole takes memory and time; only its cells are needed here.
    if (const std::optional<int> code = convert_passing(input, folder, flags, quiet, clean))
        return *code;
    Studio studio;
    if (const int failure = load_with_flags(input, flags, studio))
        return failure;
    return export_and_report(studio, input, folder, quiet, clean, nullptr).value();
}

int run_batch(const std::vector<std::filesystem::path>& gifs, const std::filesystem::path& folder,
              const SettingFlags& flags, bool quiet)
{
    Studio studio;
    if (const int failure = apply_flags_or_report(flags, studio))
        return failure;
    ProgressBar bar(!quiet);
    BatchHooks hooks;
    std::size_t file_number = 0;
    hooks.on_file = [&](std::size_t index, std::size_t) { file_number = index + 1; };
    hooks.on_progress = [&](int done, int total) {
        bar.show("File " + std::to_string(file_number) + "/" + std::to_string(gifs.size()), done,
                 total);
    };
    const std::vector<std::string> failures = batch_process(studio, gifs, folder, hooks);
    std::cout << batch_summary(failures) << "\n";
    return failures.empty() ? 0 : 1;
}

int run_extract(const std::filesystem::path& input, const std::filesystem::path& folder)
{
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
        std::cerr << "Export failed:\n" << failure_text(e, "write the frames") << "\n";
        return 1;
    }
    return 0;
}

} // namespace vantelle
