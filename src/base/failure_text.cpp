#include "base/failure_text.h"

#include <new>
#include <stdexcept>

namespace vantelle {

std::string failure_text(const std::exception& failure, std::string_view doing)
{
    // A vector asked to grow past what it can address throws length_error: the same lack of
    // memory to the user.
    if (dynamic_cast<const std::bad_alloc*>(&failure) ||
        dynamic_cast<const std::length_error*>(&failure))
        return "Not enough memory to " + std::string(doing) + ".";
    return failure.what();
}

} // namespace vantelle
