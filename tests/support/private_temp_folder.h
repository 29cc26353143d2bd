#pragma once

#include "support/test_paths.h"

#include <filesystem>
#include <optional>
#include <string>

namespace vantelle::testing_support {

// While alive, std::filesystem::temp_directory_path names a fresh folder of this object's own, so
// a test can count what the code under test leaves there without seeing what tests running
// beside it (in other processes) put in the shared one. The old setting comes back when it dies.
class PrivateTempFolder {
public:
    PrivateTempFolder();
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }
    bool is_empty() const { return std::filesystem::is_empty(folder_.path()); }

private:
    TempFolder folder_{"vantelle-private-temp"};
    std::optional<std::string> old_setting_;
};

} // namespace vantelle::testing_support
