/*
 * Builds a throwaway install prefix with an empty program folder and creates only the candidate
 * resource folders each test needs. It checks which canonical path choose_resource_folder picks: a
 * "resources" folder beside the program first, then the installed data folder, then the source
 * tree's resources when neither exists.
 */
#include "app/resource_path.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vantelle {
namespace {

namespace fs = std::filesystem;

// A prefix laid out as `cmake --install` lays it out with this build's folders, with the
// program's folder and the candidate resource folders made on request.
struct Prefix {
    testing_support::TempFolder root{"vantelle-prefix"};
    // Both folders come from build-time macros, so the prefix matches whatever install layout this
    // build was configured with.
    fs::path program_folder = root.path() / VANTELLE_TEST_INSTALL_BINDIR;
    fs::path installed = root.path() / VANTELLE_TEST_INSTALL_RESOURCES_DIR;
    fs::path beside = program_folder / "resources";
    fs::path development = root.path() / "source" / "resources";

    Prefix() { fs::create_directories(program_folder); }
};

TEST(ResourceFolder, InstalledProgramFindsTheDataFolderItsInstallWrote)
{
    Prefix prefix;
    fs::create_directories(prefix.installed);
    EXPECT_EQ(choose_resource_folder(prefix.program_folder, prefix.development),
              fs::canonical(prefix.installed));
}

TEST(ResourceFolder, FolderBesideTheProgramComesFirst)
{
    Prefix prefix;
    fs::create_directories(prefix.installed);
    fs::create_directories(prefix.beside);
    EXPECT_EQ(choose_resource_folder(prefix.program_folder, prefix.development),
              fs::canonical(prefix.beside));
}

TEST(ResourceFolder, FileNamedResourcesIsNoFolder)
{
    Prefix prefix;
    fs::create_directories(prefix.installed);
    // The temporary stream creates a plain file at the beside path, so a file of that name must
    // not count as a folder.
    std::ofstream(prefix.beside) << "not a folder";
    EXPECT_EQ(choose_resource_folder(prefix.program_folder, prefix.development),
              fs::canonical(prefix.installed));
}

TEST(ResourceFolder, BuildThatWasNeverInstalledUsesTheSourceTree)
{
    Prefix prefix;
    fs::create_directories(prefix.development);
    EXPECT_EQ(choose_resource_folder(prefix.program_folder, prefix.development),
              fs::canonical(prefix.development));
}

} // namespace
} // namespace vantelle
