#include "studio/recent_files.h"

#include "base/atomic_write.h"
#include "base/line_ends.h"
#include "base/path_text.h"
#include "platform/home_folder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace vantelle {
namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

bool exists_now(const std::string& text)
{
    // A path cut short at a NUL would name another file than the entry does.
    if (text.empty() || text.find('\0') != std::string::npos)
        return false;
    std::error_code error;
    return std::filesystem::exists(path_from_utf8(text), error) && !error;
}

// The list as the file holds it: indented by two blanks, non-ASCII as \u escapes (pairs
// beyond the basic plane), no line break after the closing bracket, "[]" when empty.
std::string recent_files_text(const std::vector<std::filesystem::path>& recent)
{
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t i = 0; i < recent.size() && i < MAX_RECENT_FILES; ++i)
        list.push_back(path_to_utf8(recent[i]));
    // A name that is not valid UTF-8 (possible on Linux) cannot be written as JSON text: it
    // becomes U+FFFD, and the entry, naming no file, is dropped at the next start.
    // Every line break of the dump is one between lines: line breaks inside texts are escaped.
    return with_platform_line_ends(
        list.dump(2, ' ', true, nlohmann::json::error_handler_t::replace));
}

} // namespace

std::filesystem::path recent_files_path()
{
    const std::filesystem::path home = home_folder();
    return home.empty() ? home : home / ".vantelle_recent.json";
}

std::vector<std::filesystem::path> load_recent_files(const std::filesystem::path& file)
{
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error))
        return {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    // A read that stops early leaves a document that does not parse.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // nlohmann skips a byte-order mark; the file never has one, so one means someone else
    // wrote it.
    if (bytes.starts_with(UTF8_BOM))
        return {};
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_array())
        return {};
    if (!std::all_of(document.begin(), document.end(),
                     [](const nlohmann::json& entry) { return entry.is_string(); }))
        return {};

    std::vector<std::filesystem::path> recent;
    for (const nlohmann::json& entry : document) {
        if (recent.size() == MAX_RECENT_FILES)
            break;
        const std::string& text = entry.get_ref<const std::string&>();
        if (exists_now(text))
            recent.push_back(path_from_utf8(text));
    }
    return recent;
}

std::vector<std::filesystem::path> with_recent_file(std::vector<std::filesystem::path> recent,
                                                    const std::filesystem::path& path)
{
    // Equal as text, not as paths: path's == would take "a//b" and "a/b" for one entry.
    std::erase_if(recent, [&](const std::filesystem::path& entry) {
        return entry.native() == path.native();
    });
    recent.insert(recent.begin(), path);
    if (recent.size() > MAX_RECENT_FILES)
        recent.resize(MAX_RECENT_FILES);
    return recent;
}

void save_recent_files(const std::filesystem::path& file,
                       const std::vector<std::filesystem::path>& recent)
{
    if (file.empty())
        return;
    try {
        write_file_atomically(file, recent_files_text(recent));
    } catch (const std::exception&) {
        // Remembering recent files is a nicety: a home folder that refuses the file, or a full
        // disk, must not disturb the load that asked for it. The old file stays whole.
    }
}

} // namespace vantelle
