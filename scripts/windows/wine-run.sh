#!/usr/bin/env bash
# Runs a program of the windows build under Debian's wine64, headless, with the DLLs it loads
# found on WINEPATH: the mingw runtime (libstdc++, libgcc, winpthread) and FFmpeg's, from the
# prefix scripts/windows/build-deps.sh built. CMake uses it as the cross-compiling emulator, so
# test discovery and ctest run the tests through it as well.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
deps=${XDG_CACHE_HOME:-$HOME/.cache}/vantelle/windows-deps

# Wine's Z: drive is the Unix root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

dll_folders=(/usr/lib/gcc/x86_64-w64-mingw32/12-posix /usr/x86_64-w64-mingw32/lib)
if [[ -f $deps/prefixes.cmake ]]; then
    for prefix in $(sed -n 's/^set(VANTELLE_WINDOWS_DEPS "\(.*\)")$/\1/p' "$deps/prefixes.cmake" |
        tr ';' ' '); do
        [[ -d $prefix/bin ]] && dll_folders+=("$prefix/bin")
    done
fi
winepath=""
for folder in "${dll_folders[@]}"; do
    winepath+="${winepath:+;}$(windows_path "$folder")"
done

export WINEPREFIX=${WINEPREFIX:-$repo/build/windows/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPATH="$winepath${WINEPATH:+;$WINEPATH}"
# No Mono or Gecko installer prompts and no crash debugger (a crash ends the program with its
# report), and no window: the tests need no display.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
exec /usr/lib/wine/wine64 "$@"
