#!/usr/bin/env bash
# Builds the windows preset (window, command line, core, tests) and packs it with CPack
# (cmake/packaging_windows.cmake) into build/windows/Vantelle-<version>-win64.zip, a folder that
# runs where it is unpacked, and build/windows/Vantelle-<version>-win64.exe, the installer. The
# libraries must be built first: scripts/windows/build-deps.sh --with-window. Prints the two
# packages' paths last; scripts/windows/test-package.sh tries them under Wine.
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
jobs=${VANTELLE_JOBS:-2}
deps=${XDG_CACHE_HOME:-$HOME/.cache}/vantelle/windows-deps

fail() {
    echo "package: $*" >&2
    exit 1
}

# CPack's NSIS generator runs Debian's makensis, which has the 64-bit installer stubs.
"$repo/scripts/windows/install-missing.sh" nsis
grep -qs '/qtbase-' "$deps/prefixes.cmake" ||
    fail "the Windows libraries with Qt are not built: run scripts/windows/build-deps.sh --with-window"

echo "== windows build"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

echo "== packages"
build=$repo/build/windows
version=$(sed -n 's/^project(Vantelle VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$build/Vantelle-$version-win64.zip
installer=$build/Vantelle-$version-win64.exe
rm -f "$zip" "$installer"
(cd "$build" && cpack >"$build/cpack.log" 2>&1) || {
    tail -n 40 "$build/cpack.log" >&2
    fail "cpack failed; the whole log is $build/cpack.log"
}
for package in "$zip" "$installer"; do
    [[ -f $package ]] || fail "cpack made no $(basename "$package"); see $build/cpack.log"
done
ls -l "$zip" "$installer"
echo "$zip"
echo "$installer"
