#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantelle::testing_support {

// tests/data of the source tree.
std::filesystem::path test_data_dir();

// The GIF conformance data, read in place; may not exist.
std::filesystem::path gif_suite_dir();

// Every .gif file of the conformance data, in a stable order; none when the data is absent.
std::vector<std::filesystem::path> gif_suite_files();

// A fresh empty folder under the system's temporary folder, removed when the object dies.
class TempFolder {
public:
    explicit TempFolder(const std::string& hint = "vantelle-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Whole contents of a file as bytes in a string.
std::string read_file_bytes(const std::filesystem::path& path);

} // namespace vantelle::testing_support
