# Where `cmake --install` puts things: the standard folders of GNUInstallDirs, the window's
# run-time files in <datadir>/vantelle/resources, and compressed man pages. On Windows a program
# lives in a folder of its own instead: the programs, the DLLs they load and the resources folder
# side by side at its top (cmake/packaging_windows.cmake).
if(WIN32)
    set(CMAKE_INSTALL_BINDIR "." CACHE PATH "Programs and the DLLs they load")
endif()
include(GNUInstallDirs)

if(WIN32)
    set(VANTELLE_INSTALL_RESOURCES_DIR resources)
    set(VANTELLE_RESOURCES_FROM_PROGRAM resources)
else()
    set(VANTELLE_INSTALL_RESOURCES_DIR "${CMAKE_INSTALL_DATADIR}/vantelle/resources")
    # The installed window finds its resources from its own folder by this relative path, so a
    # package that moves the whole prefix (cpack installs into /usr) still finds them.
    file(RELATIVE_PATH VANTELLE_RESOURCES_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}"
         "${CMAKE_INSTALL_FULL_DATADIR}/vantelle/resources")
endif()

# Man pages and the package's changelog are written as <name>.in, the version filled in by the
# build. They are installed compressed, as Debian's policy asks; gzip -n leaves the build's time
# out of the file, so two builds of one source give the same package. Without gzip (not a
# Debian machine) they go in as written.
find_program(VANTELLE_GZIP gzip)

function(vantelle_install_compressed source destination)
    get_filename_component(name "${source}" NAME)
    string(REGEX REPLACE "\\.in$" "" name "${name}")
    set(filled "${CMAKE_CURRENT_BINARY_DIR}/filled/${name}")
    configure_file("${source}" "${filled}" @ONLY)
    if(NOT VANTELLE_GZIP)
        install(FILES "${filled}" DESTINATION "${destination}")
        return()
    endif()
    set(copy "${CMAKE_CURRENT_BINARY_DIR}/${name}")
    add_custom_command(
        OUTPUT "${copy}.gz"
        COMMAND "${CMAKE_COMMAND}" -E copy "${filled}" "${copy}"
        COMMAND "${VANTELLE_GZIP}" -9nf "${copy}"
        DEPENDS "${filled}"
        COMMENT "Compressing ${name}"
        VERBATIM)
    add_custom_target(compressed_${name} ALL DEPENDS "${copy}.gz")
    install(FILES "${copy}.gz" DESTINATION "${destination}")
endfunction()

# A man page <name>.<section>.in goes into the man<section> folder.
function(vantelle_install_man_page source)
    string(REGEX MATCH "([1-9])\\.in$" section "${source}")
    vantelle_install_compressed("${source}" "${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1}")
endfunction()

# Shell completion of vantelle-cli, where bash-completion and Debian's zsh look for it.
set(VANTELLE_BASH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
set(VANTELLE_ZSH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")
