#pragma once

#include <optional>
#include <string_view>

namespace vantelle {

// The whole text as a decimal real read as safe_float reads it, or no value where safe_float
// would give its fallback.
std::optional<double> lenient_real(std::string_view value);

// The whole text as a decimal real (blanks around it allowed, "inf"/"nan" in any case accepted),
// or `fallback` when it is anything else. Independent of the locale: "1,5" is invalid.
double safe_float(std::string_view value, double fallback);

// safe_float truncated toward zero; `fallback` for invalid text, infinities and not-a-number.
// Finite values beyond the range of long long saturate at its limits.
long long safe_int(std::string_view value, long long fallback);

// The text as a whole number written in plain decimal digits (blanks around it and a sign
// allowed), or throws Error naming `what` when it is anything else.
long long parse_strict_int(std::string_view value, std::string_view what);

} // namespace vantelle
