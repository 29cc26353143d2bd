# Cross-compiles for 64-bit Windows with Debian's mingw-w64 GCC (the POSIX-threads flavour, so
# std::thread works). The libraries come from the prefixes scripts/windows/build-deps.sh built.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VANTELLE_WINDOWS_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VANTELLE_WINDOWS_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTELLE_WINDOWS_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTELLE_WINDOWS_TARGET}-windres)
set(CMAKE_AR ${VANTELLE_WINDOWS_TARGET}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${VANTELLE_WINDOWS_TARGET}-ranlib CACHE FILEPATH "")

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(VANTELLE_WINDOWS_DEPS_DIR "$ENV{XDG_CACHE_HOME}/vantelle/windows-deps")
else()
    set(VANTELLE_WINDOWS_DEPS_DIR "$ENV{HOME}/.cache/vantelle/windows-deps")
endif()
set(VANTELLE_WINDOWS_DEPS "")
if(EXISTS "${VANTELLE_WINDOWS_DEPS_DIR}/prefixes.cmake")
    include("${VANTELLE_WINDOWS_DEPS_DIR}/prefixes.cmake")
endif()

# Only the target's own files: the host's /usr holds Linux builds of the same libraries.
set(CMAKE_FIND_ROOT_PATH /usr/${VANTELLE_WINDOWS_TARGET} ${VANTELLE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PREFIX_PATH ${VANTELLE_WINDOWS_DEPS})

# pkg-config reads the prefixes' .pc files and never the host's.
set(vantelle_pkg_config_dirs "")
foreach(prefix IN LISTS VANTELLE_WINDOWS_DEPS)
    list(APPEND vantelle_pkg_config_dirs "${prefix}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" vantelle_pkg_config_dirs "${vantelle_pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${vantelle_pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Test discovery at build time and ctest run the test programs under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh")
