#include "scripts/upload_names.h"

#include "base/utf8_text.h"
#include "scripts/lsl_values.h"

#include <cstddef>

namespace vantelle {

namespace {

// The longest inventory name Second Life stores; the upload dialog cuts longer names.
constexpr std::size_t MAX_INVENTORY_NAME = 63;

} // namespace

std::string uploaded_texture_name(std::string_view file_name)
{
    // The scripts and the uploader must agree on which extension goes.
    const std::string base = lsl_texture_name(file_name);
    std::string name;
    name.reserve(base.size());
    for (const char c : base) {
        const auto byte = static_cast<unsigned char>(c);
        // The viewer reads each byte as a signed char: every control byte but the line feed, and
        // each byte of a multibyte UTF-8 character, becomes its own '?'; DEL stays. Line feeds,
        // the only control bytes left then, are removed.
        if ((byte < 0x20 && c != '\n') || byte >= 0x80 || c == '|')
            name += '?';
        else if (c != '\n')
            name += c;
    }
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    // Trimmed before the cut, as the viewer does: a cut may still end on a space.
    if (name.size() > MAX_INVENTORY_NAME)
        name.resize(MAX_INVENTORY_NAME);
    return name;
}

namespace {

// Whether the uploader keeps the name the scripts give this atlas.
bool keeps_its_name(const std::string& file)
{
    return uploaded_texture_name(file) == lsl_texture_name(file);
}

} // namespace

std::string upload_rename_notice(const std::vector<std::string>& written_names)
{
    std::string changes;
    bool not_utf8 = false;
    for (const std::string& file : written_names) {
        if (!file.ends_with(".png") || keeps_its_name(file))
            continue;
        changes += "\n  " + lsl_texture_name(file) + " -> " + uploaded_texture_name(file);
        not_utf8 = not_utf8 || !is_valid_utf8(file);
    }
    if (changes.empty())
        return {};
    // The left-hand names are the scripts' own; without this line a '?' there would pass for
    // the uploader's work.
    const std::string not_utf8_line =
        not_utf8 ? "\nThe file name is not valid UTF-8 text: on the left are the names the "
                   "scripts use, with each invalid byte written as ?."
                 : "";
    return "Second Life will rename these textures on upload, so the scripts will not find "
           "them:" +
           changes + not_utf8_line +
           "\nRename the source file before exporting: use only unaccented letters, digits, "
           "spaces and common punctuation other than |, and keep it short enough that the "
           "texture names stay within 63 characters.";
}

std::string invalid_name_notice(const std::vector<std::string>& written_names)
{
    std::string replaced;
    // A name the uploader changes as well is told by upload_rename_notice alone, which names
    // both sides; saying here that Second Life keeps it would contradict that.
    for (const std::string& file : written_names)
        if (file.ends_with(".png") && !is_valid_utf8(file) && keeps_its_name(file))
            replaced += "\n  " + lsl_texture_name(file);
    if (replaced.empty())
        return {};
    return "The file name is not valid UTF-8 text. The scripts name these textures with each "
           "invalid byte replaced by ?, as Second Life names them on upload:" +
           replaced;
}

} // namespace vantelle
