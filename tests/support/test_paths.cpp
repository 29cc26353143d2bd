/*
 * Locates the test data folders, makes and removes scratch folders, and reads files whole. Both
 * data folder paths come from compile-time definitions.
 */
#include "support/test_paths.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

namespace vantelle::testing_support {

std::filesystem::path test_data_dir() { return VANTELLE_TEST_DATA_DIR; }

std::filesystem::path gif_suite_dir() { return VANTELLE_GIF_SUITE_DIR; }

std::vector<std::filesystem::path> gif_suite_files()
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code forms keep a missing suite folder from throwing; the loop just ends, giving
    // an empty list.
    for (std::filesystem::recursive_directory_iterator entries(gif_suite_dir(), error), end;
         !error && entries != end; entries.increment(error))
        if (entries->path().extension() == ".gif")
            files.push_back(entries->path());
    // Directory iteration order is unspecified, so the list is sorted to give a stable order.
    std::sort(files.begin(), files.end());
    return files;
}

TempFolder::TempFolder(const std::string& hint)
{
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The name joins the hint, a random number, a steady-clock reading and an atomic counter, so
    // two folders made at once, even on two threads, get different names.
    path_ = std::filesystem::temp_directory_path() /
            (hint + "-" + std::to_string(seed()) + "-" + std::to_string(stamp) + "-" +
             std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Owner permissions are added back first so remove_all can delete the folder even if a test
    // took them away. Errors are ignored so the destructor does not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string rather than an error.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace vantelle::testing_support
