/*
 * Finds PNG atlases in an export folder whose names follow a stem's atlas pattern (stem,
 * "_sl_atlas_", width x height, optionally "_part_" and a part number) but are not among the names
 * an export wrote. is_atlas_name_of parses a name with take_number and is_part_number, and
 * leftover_atlases walks the folder with it and sorts what it keeps. remove_leftover_atlases
 * deletes exactly that list, and the notice functions put a list into words.
 */
#include "export/leftovers.h"

#include "base/error.h"
#include "base/path_text.h"

#include <algorithm>
#include <string_view>
#include <system_error>

namespace vantelle {
namespace {

// Takes a decimal number without a leading zero, as std::to_string writes one, off the front.
bool take_number(std::string_view& text, std::size_t& digits)
{
    // Counts the leading digits, then refuses none or a leading zero before consuming them, so "0"
    // and "0512" fail while "1024x512" leaves "x512" with digits 4.
    digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || text[0] == '0')
        return false;
    text.remove_prefix(digits);
    return true;
}

// A part number as the names carry it: 01 to 09, then 10, 11, ... without padding.
bool is_part_number(std::string_view text)
{
    // Two characters starting with 0 are the padded parts 01 to 09, and "00" fails. Anything else
    // must be all digits, with no leading zero and at least two long, so "7" and "010" fail while
    // "10" and "100" pass.
    if (text.size() == 2 && text[0] == '0')
        return text[1] >= '1' && text[1] <= '9';
    std::size_t digits = 0;
    return take_number(text, digits) && text.empty() && digits >= 2;
}

std::string listed(const std::vector<std::string>& names)
{
    std::string lines;
    for (const std::string& name : names)
        lines += "\n  " + name;
    return lines;
}

} // namespace

bool is_atlas_name_of(const std::string& name, const std::string& stem)
{
    const std::string prefix = stem + "_sl_atlas_";
    const std::string_view png = ".png";
    // The length check keeps the prefix and suffix from overlapping, so the removals below stay in
    // range.
    if (name.size() < prefix.size() + png.size() || !name.starts_with(prefix) ||
        !name.ends_with(png))
        return false;
    std::string_view rest(name);
    rest.remove_prefix(prefix.size());
    rest.remove_suffix(png.size());
    std::size_t digits = 0;
    if (!take_number(rest, digits) || !rest.starts_with('x'))
        return false;
    rest.remove_prefix(1);
    if (!take_number(rest, digits))
        return false;
    // A name with no part suffix, such as "walk_sl_atlas_1024x512.png", ends here.
    if (rest.empty())
        return true;
    const std::string_view part = "_part_";
    if (!rest.starts_with(part))
        return false;
    rest.remove_prefix(part.size());
    return is_part_number(rest);
}

std::vector<std::string> leftover_atlases(const std::filesystem::path& folder,
                                          const std::string& stem,
                                          const std::vector<std::string>& written)
{
    std::vector<std::string> found;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // Each step reports into `error`, so the walk ends at the first failure instead of throwing.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = path_to_utf8(entries->path().filename());
        std::error_code ignored;
        // The name test runs first, so the file type is only queried for matching names; a failed
        // query counts as not a regular file.
        if (is_atlas_name_of(name, stem) && entries->is_regular_file(ignored) &&
            std::find(written.begin(), written.end(), name) == written.end())
            found.push_back(name);
    }
    // The notice is an aid: a folder that cannot be listed just has nothing to tell.
    if (error)
        return {};
    // Directory order is unspecified, so sorting gives the result a fixed order.
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> remove_leftover_atlases(const std::filesystem::path& folder,
                                                 const std::string& stem,
                                                 const std::vector<std::string>& written)
{
    // The list is taken once, before anything is removed.
    const std::vector<std::string> names = leftover_atlases(folder, stem, written);
    for (const std::string& name : names) {
        const std::filesystem::path path = folder / path_from_utf8(name);
        std::error_code error;
        // remove gives false without an error for a file already gone; that file is passed over
        // and still returned, and only a real error throws.
        if (!std::filesystem::remove(path, error) && error)
            throw Error("Could not remove the earlier atlas " + path_to_utf8(path) + ": " +
                        error.message() + ".");
    }
    return names;
}

std::string leftovers_notice(const std::string& stem, const std::vector<std::string>& names)
{
    // No names give an empty string rather than a heading with no list.
    if (names.empty())
        return "";
    return "The folder also holds atlases of " + stem +
           " that this export did not write, left by an earlier export:" + listed(names);
}

std::string removed_leftovers_notice(const std::string& stem, const std::vector<std::string>& names)
{
    if (names.empty())
        return "";
    return "Removed atlases of " + stem + " left by an earlier export:" + listed(names);
}

} // namespace vantelle
