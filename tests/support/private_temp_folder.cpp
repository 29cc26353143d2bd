/*
 * Points the temporary-folder environment variable at this object's own TempFolder while the
 * object lives. When it dies, the old value is put back, or the variable is removed if it had
 * none.
 */
#include "support/private_temp_folder.h"

#include <cstdlib>

namespace vantelle::testing_support {
namespace {

// The variable std::filesystem::temp_directory_path reads first.
#if defined(_WIN32)
constexpr const char* TEMPORARY_FOLDER_VARIABLE = "TMP";
void set_variable(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }
// Passing an empty value to _putenv_s removes the variable.
void unset_variable(const char* name) { _putenv_s(name, ""); }
#else
constexpr const char* TEMPORARY_FOLDER_VARIABLE = "TMPDIR";
void set_variable(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
void unset_variable(const char* name) { ::unsetenv(name); }
#endif

} // namespace

PrivateTempFolder::PrivateTempFolder()
{
    // folder_ is a member, so it already exists when the body runs. The old value is copied into a
    // string because the pointer getenv returns may change once the variable is set.
    if (const char* old = std::getenv(TEMPORARY_FOLDER_VARIABLE))
        old_setting_ = old;
    set_variable(TEMPORARY_FOLDER_VARIABLE, folder_.path().string());
}

PrivateTempFolder::~PrivateTempFolder()
{
    if (old_setting_)
        set_variable(TEMPORARY_FOLDER_VARIABLE, *old_setting_);
    else
        unset_variable(TEMPORARY_FOLDER_VARIABLE);
}

} // namespace vantelle::testing_support
