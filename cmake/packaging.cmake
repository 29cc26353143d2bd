# `cpack -G DEB` in a build folder makes vantelle_<version>_<arch>.deb from the install rules.
# scripts/package.sh builds the release configuration with Debian's hardening flags and runs it.
# A Windows build packages with cmake/packaging_windows.cmake instead.

# The maker's name and website come from the texts the program shows, so the two cannot drift.
file(STRINGS "${PROJECT_SOURCE_DIR}/src/base/maker.h" maker_lines REGEX "MAKER_(NAME|WEBSITE) =")
foreach(line IN LISTS maker_lines)
    if(line MATCHES "MAKER_(NAME|WEBSITE) = \"([^\"]+)\"")
        set(maker_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
endforeach()
if(NOT maker_NAME OR NOT maker_WEBSITE)
    message(FATAL_ERROR "src/base/maker.h no longer holds MAKER_NAME and MAKER_WEBSITE as "
                        "the package reads them")
endif()
set(VANTELLE_PACKAGE_MAINTAINER "${maker_NAME} <packages@harrowlark.example>"
    CACHE STRING "Maintainer field of the Debian package: name and e-mail address")

set(CPACK_PACKAGE_NAME vantelle)
set(CPACK_PACKAGE_VENDOR "${maker_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "animated GIFs and short videos to Second Life texture atlases")
set(CPACK_PACKAGE_HOMEPAGE_URL "${maker_WEBSITE}")
set(CPACK_PACKAGE_CONTACT "${VANTELLE_PACKAGE_MAINTAINER}")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    include("${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake")
    return()
endif()

# Debian looks for the terms a package comes under and its changelog in /usr/share/doc/<package>.
# The changelog's date is the build's, or SOURCE_DATE_EPOCH's when set (scripts/package.sh sets
# it to the last commit's time).
string(TIMESTAMP VANTELLE_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/vantelle")
vantelle_install_compressed("${PROJECT_SOURCE_DIR}/packaging/changelog.in"
                            "${CMAKE_INSTALL_DATADIR}/doc/vantelle")

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTELLE_PACKAGE_MAINTAINER}")
# dpkg-shlibdeps (dpkg-dev) turns the libraries the programs link into Debian's package names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# FFmpeg's libraries are loaded when the first video is, so dpkg-shlibdeps cannot see them;
# their packages are named after the major versions the program was built against.
if(VANTELLE_WITH_FFMPEG)
    find_package(PkgConfig REQUIRED)
    set(ffmpeg_packages "")
    foreach(library IN ITEMS avcodec avformat avutil swscale)
        pkg_check_modules(ffmpeg_${library} REQUIRED QUIET lib${library})
        string(REGEX MATCH "^[0-9]+" major "${ffmpeg_${library}_VERSION}")
        list(APPEND ffmpeg_packages "lib${library}${major}")
    endforeach()
    list(JOIN ffmpeg_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack puts the summary first and indents these lines as the control file wants; an empty
# line becomes the paragraph break " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vantelle turns an animated GIF or a short video into PNG texture atlases
sized for Second Life, and writes the LSL scripts that play them on a
prim's face.

The package holds the desktop window (vantelle) and the command-line tool
(vantelle-cli), which loads and exports exactly as the window does.")

include(CPack)
