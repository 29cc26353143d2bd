#include "app/resource_path.h"

#include "base/path_text.h"

#include <QCoreApplication>

#include <system_error>

namespace vantelle {

std::filesystem::path choose_resource_folder(const std::filesystem::path& program_folder,
                                             const std::filesystem::path& development_folder)
{
    // The build computes the installed folder relative to the bin folder, so a package that
    // moves the whole prefix still finds it.
    const std::filesystem::path installed[] = {
        program_folder / "resources",
        program_folder / path_from_utf8(VANTELLE_INSTALLED_RESOURCES),
    };
    std::error_code error;
    for (const auto& folder : installed)
        if (std::filesystem::is_directory(folder, error))
            return std::filesystem::weakly_canonical(folder, error);
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(development_folder, error);
    return error ? development_folder : resolved;
}

std::filesystem::path resource_path(const std::string& name)
{
    static const std::filesystem::path folder =
        choose_resource_folder(path_from_utf8(QCoreApplication::applicationDirPath().toStdString()),
                               path_from_utf8(VANTELLE_SOURCE_RESOURCES));
    return folder / path_from_utf8(name);
}

} // namespace vantelle
