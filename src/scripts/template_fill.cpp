/*
 * Builds the filled text in one left-to-right pass: each «name» is looked up among the values, and
 * the output gets the plain text before it followed by the value. Scanning resumes after the
 * closing mark, so nothing already copied is searched again. For example, "a«n»b" with n paired to
 * "«n»" gives "a«n»b".
 */
#include "scripts/template_fill.h"

#include <algorithm>
#include <stdexcept>

namespace vantelle {
namespace {

// The guillemets in UTF-8.
constexpr std::string_view OPEN = "\xC2\xAB";
constexpr std::string_view CLOSE = "\xC2\xBB";

} // namespace

std::string fill_template(std::string_view text, std::initializer_list<TemplateValue> values)
{
    std::string out;
    out.reserve(text.size() + 256);
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = text.find(OPEN, pos);
        if (open == std::string_view::npos)
            break;
        const std::size_t name_start = open + OPEN.size();
        const std::size_t close = text.find(CLOSE, name_start);
        if (close == std::string_view::npos)
            throw std::logic_error("Unclosed placeholder in a script template");
        const std::string_view name = text.substr(name_start, close - name_start);
        // A linear search: if a name is paired twice, the first pair wins.
        const auto found = std::find_if(values.begin(), values.end(),
                                        [&](const TemplateValue& v) { return v.first == name; });
        if (found == values.end())
            throw std::logic_error("No value for the placeholder " + std::string(name));
        out.append(text.substr(pos, open - pos));
        out.append(found->second);
        pos = close + CLOSE.size();
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace vantelle
