# The Windows packages, made by `cpack` in a build of the windows preset (scripts/windows/
# package.sh): Vantelle-<version>-win64.zip, a folder that runs where it is unpacked, and
# Vantelle-<version>-win64.exe, a 64-bit installer for the current user or for everyone.
# Both hold the same folder: the programs, the DLLs they load, the Qt plugins the window needs,
# its resources and a short README.txt, all side by side as cmake/install_layout.cmake puts them.

# The mingw runtime the programs are linked against, from the compiler's own folders. Debian ships
# these DLLs with their debugging sections (libstdc++-6.dll is 23 MB with them, 4 MB without);
# the packages carry copies without.
set(runtime_copies "")
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(found "${found}" REALPATH)
    if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    set(copy "${PROJECT_BINARY_DIR}/windows-runtime/${dll}")
    add_custom_command(
        OUTPUT "${copy}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/windows-runtime"
        COMMAND "${CMAKE_STRIP}" --strip-debug -o "${copy}" "${found}"
        DEPENDS "${found}"
        COMMENT "Copying ${dll} without its debugging sections"
        VERBATIM)
    list(APPEND runtime_copies "${copy}")
endforeach()
add_custom_target(vantelle_windows_runtime ALL DEPENDS ${runtime_copies})
install(FILES ${runtime_copies} DESTINATION "${CMAKE_INSTALL_BINDIR}")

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
        install(FILES "${dll}" DESTINATION "${CMAKE_INSTALL_BINDIR}")
    endforeach()
endif()

if(VANTELLE_BUILD_GUI)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    install(FILES "$<TARGET_FILE:Qt6::Core>" "$<TARGET_FILE:Qt6::Gui>"
                  "$<TARGET_FILE:Qt6::Widgets>"
            DESTINATION "${CMAKE_INSTALL_BINDIR}")
    # Qt looks for its plugins in these folders beside the program. The Windows platform plugin
    # is the window's connection to the system; the ico plugin reads resources/app_icon.ico,
    # the title bar's icon. The style is Fusion, built into Qt, and PNG is read by Qt itself.
    install(FILES "$<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>"
            DESTINATION "${CMAKE_INSTALL_BINDIR}/platforms")
    install(FILES "$<TARGET_FILE:Qt6::QICOPlugin>"
            DESTINATION "${CMAKE_INSTALL_BINDIR}/imageformats")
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
# The template's own settings: the version as Windows' file properties want it (four numbers).
set(CPACK_NSIS_VANTELLE_FILE_VERSION "${PROJECT_VERSION}.0")

include(CPack)
