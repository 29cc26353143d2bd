# The Windows packages, made by `cpack` in a build of the windows preset (scripts/windows/
# package.sh): Vantelle-<version>-win64.zip, a folder that runs where it is unpacked, and
# Vantelle-<version>-win64.exe, a 64-bit installer for the current user or for everyone.
# Both hold the same folder: the programs, the DLLs they load, the Qt plugins the window needs,
# its resources and a short README.txt, all side by side as cmake/install_layout.cmake puts them.

# Every DLL the packages carry goes in as a copy without its symbol table and debugging
# sections, which the program never reads: Debian's libstdc++-6.dll is 4.3 MB with them and
# 2 MB without, Qt's three libraries 33 MB and 22 MB. Their exports stay, in a table of their own.
# `source` may be a generator expression; `name` is the copy's file name.
add_custom_target(vantelle_windows_dlls ALL)
function(vantelle_install_stripped_dll source name destination)
    set(copy "${PROJECT_BINARY_DIR}/windows-dlls/${destination}/${name}")
    add_custom_command(
        OUTPUT "${copy}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/windows-dlls/${destination}"
        COMMAND "${CMAKE_STRIP}" --strip-unneeded -o "${copy}" "${source}"
        DEPENDS "${source}"
        COMMENT "Copying ${name} without its symbols"
        VERBATIM)
    string(MAKE_C_IDENTIFIER "vantelle_dll_${destination}_${name}" target)
    add_custom_target(${target} DEPENDS "${copy}")
    add_dependencies(vantelle_windows_dlls ${target})
    install(FILES "${copy}" DESTINATION "${CMAKE_INSTALL_BINDIR}/${destination}")
endfunction()

# The mingw runtime the programs are linked against, from the compiler's own folders.
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(found "${found}" REALPATH)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    vantelle_install_stripped_dll("${found}" ${dll} .)
endforeach()

# FFmpeg's DLLs are loaded by name with the first video, so nothing links them and they are
# named here: one of each library the video loader opens, from the prefix its headers came from.
if(VANTELLE_WITH_FFMPEG)
    pkg_check_modules(vantelle_ffmpeg_runtime REQUIRED QUIET libavcodec)
    set(ffmpeg_bin "${vantelle_ffmpeg_runtime_PREFIX}/bin")
    foreach(library IN ITEMS avcodec avformat avutil swscale)
        file(GLOB dll "${ffmpeg_bin}/${library}-*.dll")
        list(LENGTH dll found)
        if(NOT found EQUAL 1)
            message(FATAL_ERROR "Expected one ${library}-<major>.dll in ${ffmpeg_bin}, "
                                "found: ${dll}")
        endif()
        get_filename_component(name "${dll}" NAME)
        vantelle_install_stripped_dll("${dll}" ${name} .)
    endforeach()
endif()

if(VANTELLE_BUILD_GUI)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    foreach(library IN ITEMS Core Gui Widgets)
        vantelle_install_stripped_dll("$<TARGET_FILE:Qt6::${library}>" Qt6${library}.dll .)
    endforeach()
    # Qt looks for its plugins in these folders beside the program. The Windows platform plugin
    # is the window's connection to the system; the ico plugin reads resources/app_icon.ico,
    # the title bar's icon. The style is Fusion, built into Qt, and PNG is read by Qt itself.
    vantelle_install_stripped_dll("$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>" qwindows.dll
                                  platforms)
    vantelle_install_stripped_dll("$<TARGET_FILE:Qt6::QICOPlugin>" qico.dll imageformats)
endif()

configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in"
               "${PROJECT_BINARY_DIR}/packaging/README.txt" @ONLY NEWLINE_STYLE CRLF)
install(FILES "${PROJECT_BINARY_DIR}/packaging/README.txt" DESTINATION "${CMAKE_INSTALL_BINDIR}")

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME "Vantelle-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vantelle)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Vantelle)

# The installer comes from cmake/windows/NSIS.template.in, which CPack finds on the module path:
# CPack's own template always asks for administrator rights and makes a 32-bit installer, where
# this one installs for the current user without them, and is itself a 64-bit program like the
# one it installs.
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/windows")
set(CPACK_NSIS_PACKAGE_NAME "Vantelle ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME Vantelle)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_URL_INFO_ABOUT "${maker_WEBSITE}")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/resources/app_icon.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/resources/app_icon.ico")
# The template's own settings: the version as Windows' file properties want it (four numbers),
# and the taskbar identity the program claims, for its Start-menu shortcut.
set(CPACK_NSIS_VANTELLE_FILE_VERSION "${PROJECT_VERSION}.0")
file(STRINGS "${PROJECT_SOURCE_DIR}/src/app/platform_niceties.h" app_id_line
     REGEX "WINDOWS_APP_USER_MODEL_ID = L\"[^\"]+\"")
if(NOT app_id_line MATCHES "L\"([^\"]+)\"")
    message(FATAL_ERROR "No WINDOWS_APP_USER_MODEL_ID in src/app/platform_niceties.h")
endif()
set(CPACK_NSIS_VANTELLE_APP_ID "${CMAKE_MATCH_1}")

include(CPack)
