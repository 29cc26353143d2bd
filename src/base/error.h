#pragma once

#include <stdexcept>
#include <string>

namespace vantelle {

// A failure whose text is meant for the user: the command that catches it shows what() as it is.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vantelle
