#include "platform/shared_library.h"

#if defined(_WIN32)
#include "platform/wide_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vantelle {

#if defined(_WIN32)

void* open_shared_library(const std::string& file_name)
{
    // By its UTF-16 name, since the ANSI call cannot name a library in a folder whose name the
    // code page lacks; and with the loader's error boxes off for this thread, so a missing or
    // broken library is a null answer the caller explains, never a dialog of Windows' own.
    DWORD previous_mode = 0;
    const bool quiet =
        SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode) != 0;
    HMODULE library = LoadLibraryW(wide_from_utf8(file_name).c_str());
    if (quiet)
        SetThreadErrorMode(previous_mode, nullptr);
    return reinterpret_cast<void*>(library);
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
