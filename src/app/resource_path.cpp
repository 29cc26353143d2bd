#include "app/resource_path.h"

#include "base/path_text.h"

#include <QCoreApplication>

#include <system_error>

namespace vantelle {

namespace {

std::filesystem::path find_resource_folder()
{
    const std::filesystem::path program_folder =
        path_from_utf8(QCoreApplication::applicationDirPath().toStdString());
    const std::filesystem::path installed[] = {
        program_folder / "resources",
        program_folder.parent_path() / "share" / "vantelle" / "resources",
    };
    std::error_code error;
    for (const auto& folder : installed)
        if (std::filesystem::is_directory(folder, error))
            return std::filesystem::canonical(folder, error);
    const std::filesystem::path source_tree = path_from_utf8(VANTELLE_SOURCE_RESOURCES);
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(source_tree, error);
    return error ? source_tree : resolved;
}

} // namespace

std::filesystem::path resource_path(const std::string& name)
{
    static const std::filesystem::path folder = find_resource_folder();
    return folder / path_from_utf8(name);
}

} // namespace vantelle
