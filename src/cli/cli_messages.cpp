/*
 * Makes text fit for a terminal and builds the command-line tool's one-line error messages.
 * terminal_safe walks the text one UTF-8 sequence at a time, escaping stray bytes and control
 * characters. Each message builder ends in error_line, which adds the prefix and passes the whole
 * line through terminal_safe.
 */
#include "cli/cli_messages.h"

#include <cstdint>
#include <cstdio>

namespace vantelle {
namespace {

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t utf8_sequence_length(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80)
        return 1;
    // Two-byte overlongs are already shut out here, because lead bytes C0 and C1 fall outside
    // every range.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07;
    else
        return 0;
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds its low six bits to the code point being decoded.
        code = code << 6 | (byte(i) & 0x3F);
    }
    // E0 80 80 decodes to 0, which is below 0x800, so it is an overlong three-byte form and gets
    // rejected.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return overlong || surrogate || code > 0x10FFFF ? 0 : length;
}

std::string hex_escape(const char* form, unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

} // namespace

std::string terminal_safe(std::string_view text)
{
    std::string out;
    while (!text.empty()) {
        const auto lead = static_cast<std::uint8_t>(text.front());
        const std::size_t length = utf8_sequence_length(text);
        // Only the bad byte is escaped; the next byte is tried again as a possible lead.
        if (length == 0) {
            // For example, the stray byte FF becomes "\xff".
            out += hex_escape("\\x%02x", lead);
            text.remove_prefix(1);
            continue;
        }
        if (lead == '\n')
            out += "\\n";
        else if (lead == '\r')
            out += "\\r";
        else if (lead == '\t')
            out += "\\t";
        else if (lead < 0x20 || lead == 0x7F)
            out += hex_escape("\\x%02x", lead);
        else if (lead == 0xC2 && static_cast<std::uint8_t>(text[1]) < 0xA0)
            // U+0080 to U+009F: the C1 controls, which terminals obey as ESC sequences.
            out += hex_escape("\\u%04x", static_cast<std::uint8_t>(text[1]));
        else
            out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

std::string error_line(std::string_view text) { return "vantelle-cli: " + terminal_safe(text); }

std::string failure_line(std::string_view words, std::string_view path, std::string_view message)
{
    std::string text(words);
    text += " ";
    // The path is appended raw here; error_line escapes it together with the rest of the line.
    text += path;
    text += ": ";
    text += message;
    return error_line(text);
}

std::string interrupted_line(std::string_view folder, const std::vector<std::string>& written)
{
    if (written.empty())
        return error_line("Interrupted; nothing was written.");
    std::string names;
    for (const std::string& name : written)
        names += (names.empty() ? "" : ", ") + name;
    return error_line("Interrupted; wrote " + names + " in " + std::string(folder) +
                      "; nothing else was changed.");
}

} // namespace vantelle
