/*
 * Reads numbers typed by the user, with the same result under any locale. parse_real trims blanks,
 * takes one sign and "inf", "infinity" or "nan" in any case, then checks the decimal form by hand
 * before from_chars converts it. When from_chars reports the value out of range, decimal_magnitude
 * decides between infinity and zero. safe_float and lenient_real pass parse_real's result on,
 * safe_int truncates and saturates it, and parse_strict_int takes only plain digits and throws
 * Error otherwise.
 */
#include "base/lenient_parse.h"

#include "base/error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace vantelle {
namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only `a` is lowered, so `b` must already be lower case, as the literals passed here are.
bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x) == y;
           });
}

// Rough power of ten of a validated decimal literal without sign, used only to tell overflow
// from underflow when from_chars reports the value out of range.
long long decimal_magnitude(std::string_view literal)
{
    const std::size_t e = literal.find_first_of("eE");
    const std::string_view mantissa = literal.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view digits = literal.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        // The exponent is capped at 10^9, so a long run of exponent digits cannot overflow long
        // long.
        for (char c : digits)
            exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
        if (negative)
            exponent = -exponent;
    }
    // Position of the first nonzero digit relative to the point: "123.4e5" gives 3 + 5 = 8;
    // "0.00123e-2" gives -(4 - 1) + 1 = -2, then -2 - 2 = -4.
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    // No nonzero digit means the value is zero, so it is reported as the lowest magnitude and read
    // as underflow.
    if (first == std::string_view::npos)
        return std::numeric_limits<long long>::min();
    const long long position = first < point ? static_cast<long long>(point - first)
                                             : -static_cast<long long>(first - point) + 1;
    return position + exponent;
}

std::optional<double> parse_real(std::string_view text)
{
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    // The sign was already taken off, so "-inf" gives negative infinity; "nan" ignores the sign.
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity"))
        return sign * std::numeric_limits<double>::infinity();
    if (equals_ignoring_case(text, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    std::size_t i = 0;
    std::size_t int_digits = 0;
    std::size_t frac_digits = 0;
    while (i < text.size() && is_digit(text[i]))
        ++i, ++int_digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i]))
            ++i, ++frac_digits;
    }
    // At least one digit must stand on either side of the point: "5." and ".5" pass, while "." and
    // "e5" are refused.
    if (int_digits + frac_digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t exponent_start = i;
        while (i < text.size() && is_digit(text[i]))
            ++i;
        // An 'e' with no digits after it, as in "1e" or "1e+", is refused.
        if (i == exponent_start)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    // from_chars reads only the C locale's form and never a leading '+', which suits us.
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An overflow becomes infinity; an underflow becomes zero, which the sign then turns into -0.0
    // for negative text.
    if (error == std::errc::result_out_of_range)
        value = decimal_magnitude(text) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return sign * value;
}

} // namespace

std::optional<double> lenient_real(std::string_view value) { return parse_real(value); }

double safe_float(std::string_view value, double fallback)
{
    return parse_real(value).value_or(fallback);
}

long long safe_int(std::string_view value, long long fallback)
{
    const std::optional<double> parsed = parse_real(value);
    if (!parsed || !std::isfinite(*parsed))
        return fallback;
    const double truncated = std::trunc(*parsed);
    // Huge values saturate, so they still act as "more than any count" (2^63 is exact).
    if (truncated >= 9223372036854775808.0)
        return std::numeric_limits<long long>::max();
    // Every double at or above -2^63 and below 2^63 fits, so the cast below never overflows.
    if (truncated < -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(truncated);
}

long long parse_strict_int(std::string_view value, std::string_view what)
{
    std::string_view text = trim(value);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // A negative number may reach 2^63, the magnitude of the lowest long long.
    const bool fits = magnitude <= (negative ? 9223372036854775808ULL : 9223372036854775807ULL);
    // The digit check refuses a second sign or a blank after the sign, as in "+-5" or "- 5", which
    // the sign handling above would otherwise let through.
    if (text.empty() || !is_digit(text.front()) || error != std::errc() ||
        end != text.data() + text.size() || !fits)
        throw Error(std::string(what) + " is not a whole number: \"" + std::string(value) + "\"");
    // The unsigned subtraction wraps, so a magnitude of 2^63 converts to the lowest long long.
    return negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
}

} // namespace vantelle
