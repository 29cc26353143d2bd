#include "platform/shared_library.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vantelle {

#if defined(_WIN32)

void* open_shared_library(const std::string& file_name)
{
    return reinterpret_cast<void*>(LoadLibraryA(file_name.c_str()));
}

void* shared_library_symbol(void* library, const char* symbol)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

#else

void* open_shared_library(const std::string& file_name)
{
    return dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* shared_library_symbol(void* library, const char* symbol) { return dlsym(library, symbol); }

#endif

} // namespace vantelle
