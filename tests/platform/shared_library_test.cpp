/*
 * Checks that open_shared_library answers null for a library that is not there. It also checks
 * that shared_library_symbol finds a known function of a system library and answers null for an
 * unknown name.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

namespace vantelle {
namespace {

TEST(SharedLibrary, OpensALibraryAndFindsItsFunctionsOrAnswersNull)
{
    EXPECT_EQ(open_shared_library("libvantelle-no-such-library.so.1"), nullptr);
#if defined(_WIN32)
    void* library = open_shared_library("kernel32.dll");
    const char* present = "GetTickCount";
#elif defined(__linux__)
    void* library = open_shared_library("libc.so.6");
    const char* present = "strlen";
#else
    GTEST_SKIP() << "no system library known by name here";
#endif
#if defined(_WIN32) || defined(__linux__)
    // The same platform guard is needed because library and present are declared only in those
    // branches; on other platforms GTEST_SKIP has already left the test.
    ASSERT_NE(library, nullptr);
    EXPECT_NE(shared_library_symbol(library, present), nullptr);
    EXPECT_EQ(shared_library_symbol(library, "vantelle_no_such_function"), nullptr);
#endif
}

} // namespace
} // namespace vantelle
