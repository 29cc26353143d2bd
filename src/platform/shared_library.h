#pragma once

#include <string>

namespace vantelle {

// Opens a shared library by its file name (UTF-8), searched where the system looks for libraries
// (on Windows first beside the program), and keeps it loaded for the rest of the run. Null when it
// cannot be loaded.
void* open_shared_library(const std::string& file_name);

// The address of `symbol` in a library open_shared_library opened, or null.
void* shared_library_symbol(void* library, const char* symbol);

} // namespace vantelle
