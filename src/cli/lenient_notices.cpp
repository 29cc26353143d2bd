/*
 * Produces the lines that tell the user a setting flag's text was not taken as written. For each
 * flag that was given, lenient_notices asks the reader the export itself uses what value the
 * settings yield. replaced_because then re-reads the text with lenient_real and compares the two.
 * If they are equal there is no line; otherwise the reason depends on whether the text was not a
 * number, was infinite, was cut to a whole number, or was out of range. Flags that were not given,
 * and flags whose reader refuses the settings, are skipped.
 */
#include "cli/lenient_notices.h"

#include "atlas/atlas_builder.h"
#include "base/lenient_parse.h"
#include "scripts/script_writer.h"
#include "selection/frame_selection.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>

namespace vantelle {
namespace {

// The shortest text that reads back as the same double, so 10.0 prints as "10". 64 characters hold
// any double.
std::string number_text(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Why `text` did not stand as written when the reader used `used`, or no value when it did.
std::optional<std::string> replaced_because(const std::string& text, double used, bool whole)
{
    // The checks run in order. For example, "2.5" with whole set and used 2 fails the equality
    // test, then trunc gives 2, so the reason is "is not a whole number". "0" with used 1
    // truncates to 0, not 1, so it falls through to "is too low".
    const std::optional<double> parsed = lenient_real(text);
    if (!parsed || std::isnan(*parsed))
        return std::isnan(used) ? std::nullopt : std::optional<std::string>("is not a number");
    if (std::isinf(*parsed) && std::isfinite(used))
        return "is not a finite number";
    if (*parsed == used)
        return std::nullopt;
    if (whole && std::trunc(*parsed) == used)
        return "is not a whole number";
    return *parsed < used ? "is too low" : "is too high";
}

struct LenientFlag {
    const char* flag;
    // This is a reference into `flags`, so an entry is valid only while those flags live, as in
    // the local array below.
    const std::optional<std::string>& text;
    bool whole;
    // The value the export reads from the settings; no value where it refuses the text, which
    // the export then reports as its failure.
    std::function<std::optional<double>(const ExportSettings&)> used;
};

} // namespace

std::vector<std::string> lenient_notices(const SettingFlags& flags, const ExportSettings& settings)
{
    const LenientFlag readers[] = {
        {"--fps", flags.fps, false,
         [](const ExportSettings& s) -> std::optional<double> {
             try {
                 return playback_rate(s);
             } catch (const std::exception&) {
                 return std::nullopt;
             }
         }},
        {"--every", flags.every, true,
         [](const ExportSettings& s) { return double(keep_every_step(s)); }},
        {"--threshold", flags.threshold, false,
         [](const ExportSettings& s) { return duplicate_threshold(s); }},
        {"--max-frames", flags.max_frames, true,
         [](const ExportSettings& s) { return double(max_frames_per_atlas(s)); }},
        {"--padding", flags.padding, true,
         [](const ExportSettings& s) { return double(cell_padding(s)); }},
    };
    std::vector<std::string> notices;
    for (const LenientFlag& reader : readers) {
        if (!reader.text)
            continue;
        const std::optional<double> used = reader.used(settings);
        if (!used)
            continue;
        if (const std::optional<std::string> why =
                replaced_because(*reader.text, *used, reader.whole))
            notices.push_back(std::string(reader.flag) + " " + *reader.text + " " + *why +
                              "; using " + number_text(*used));
    }
    return notices;
}

} // namespace vantelle
