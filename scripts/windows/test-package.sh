#!/usr/bin/env bash
# Tries the Windows packages scripts/windows/package.sh made, under wine64 in a fresh Wine prefix
# with nothing on WINEPATH, so that every DLL has to come from the package:
#   - the installer, silently, for the current user and then for all users: its files (those of
#     the zip plus the uninstaller), the Start-menu entry and the uninstall key in Add/Remove
#     Programs; the installed vantelle-cli.exe converts the sample and a video with several
#     settings to the very bytes the Linux vantelle-cli writes (the scripts with Windows line
#     ends: scripts/windows/compare-export.sh); the installed window passes its
#     gate, opens and exports the sample (scripts/windows/try-window.sh; per-user install only);
#     then the registered uninstaller, silently, leaves no folder, entry or key behind;
#   - the zip: unpacked, its vantelle-cli.exe converts the sample as the Linux one does.
# Exits non-zero, saying what failed, at the first failure.
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
jobs=${VANTELLE_JOBS:-2}

fail() {
    echo "test-package: FAILED: $*" >&2
    exit 1
}
step() { echo "== $*"; }

"$repo/scripts/windows/install-missing.sh" wine64 unzip

build=$repo/build/windows
version=$(sed -n 's/^project(Vantelle VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$build/Vantelle-$version-win64.zip
installer=$build/Vantelle-$version-win64.exe
for package in "$zip" "$installer"; do
    [[ -f $package ]] || fail "$package is missing: run scripts/windows/package.sh first"
done

work=$build/test-package
rm -rf "$work"
mkdir -p "$work"

# The reference: the Linux command-line tool of this tree.
linux_cli=$repo/build/release/src/cli/vantelle-cli
if [[ ! -x $linux_cli ]]; then
    step "Linux vantelle-cli (release preset)"
    cmake --preset release >/dev/null
    cmake --build --preset release --target vantelle-cli -j "$jobs"
fi

# Each row: a name, the input, then the convert options; the Linux tool and the packaged one
# must write the same files with the same bytes for every row.
conversions=(
    "defaults|samples/orbit.gif|"
    "many-settings|samples/orbit.gif|--atlas-size 512 --columns 4 --script-type manual-uv --ping-pong --one-shot --split --max-frames 8 --pot --keep-motion"
    "culled|samples/orbit.gif|--cull adaptive-duplicate-removal --start 2 --fps 12 --face 3"
    "video|tests/data/video/colours_25fps.mp4|--atlas-size 512"
)
for row in "${conversions[@]}"; do
    IFS='|' read -r name input options <<<"$row"
    # shellcheck disable=SC2086 # the options are words
    "$linux_cli" convert "$input" -o "$work/linux/$name" --quiet $options
done

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset WINEPATH DISPLAY WAYLAND_DISPLAY
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
trap '"$wineserver" -k 2>/dev/null || true' EXIT

step "fresh Wine prefix"
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed: $work/wineboot.log"
"$wineserver" -w
wine_user=$(basename "$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)")
[[ -n $wine_user ]] || fail "the Wine prefix has no user folder"

# The package's own files, as the zip holds them under its top folder.
step "zip"
unzip -q "$zip" -d "$work/zip"
zip_root=$work/zip/Vantelle-$version-win64
[[ -d $zip_root ]] || fail "the zip has no top folder Vantelle-$version-win64"
(cd "$zip_root" && find . -type f | sed 's|^\./||' | sort) >"$work/zip.list"
for file in vantelle.exe vantelle-cli.exe README.txt libstdc++-6.dll libgcc_s_seh-1.dll \
    libwinpthread-1.dll Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
    imageformats/qico.dll resources/app_icon.ico resources/app_icon.png \
    resources/harrowlark_logo.png; do
    grep -qxF "$file" "$work/zip.list" || fail "the zip lacks $file"
done
for library in avcodec avformat avutil swscale; do
    grep -qx "$library-[0-9]*\.dll" "$work/zip.list" || fail "the zip lacks FFmpeg's $library DLL"
done
if grep -Ei '_tests|screenshot|gtest|gmock|\.a$|\.h$' "$work/zip.list" >&2; then
    fail "the zip holds build-only files (above)"
fi

# Runs the packaged vantelle-cli.exe in $1 on every conversion row, into $2/<row>, and compares.
convert_and_compare() {
    local folder=$1 into=$2 row name input options
    local cli
    cli=$(find "$folder" -maxdepth 1 -name vantelle-cli.exe)
    [[ -n $cli ]] || fail "no vantelle-cli.exe in $folder"
    "$wine" "$cli" --version | tr -d '\r' | grep -qx "vantelle-cli $version" ||
        fail "$cli --version does not say vantelle-cli $version"
    for row in "${conversions[@]}"; do
        IFS='|' read -r name input options <<<"$row"
        # shellcheck disable=SC2086 # the options are words
        "$wine" "$cli" convert "$(windows_path "$repo/$input")" \
            -o "$(windows_path "$into/$name")" --quiet $options ||
            fail "$cli convert $input $options failed"
        scripts/windows/compare-export.sh "$work/linux/$name" "$into/$name" >/dev/null ||
            fail "$cli convert wrote other bytes than the Linux vantelle-cli for '$name' (above)"
        echo "$name: the same files as the Linux vantelle-cli's"
    done
}

convert_and_compare "$zip_root" "$work/out/zip"

# The registry value $2 of key $1, without the trailing carriage return.
registry_value() {
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# Installs for $1 (user or all), checks it, runs what was installed, uninstalls and checks again.
try_installer() {
    local mode=$1 flag folder menu hive
    if [[ $mode == user ]]; then
        flag=/CurrentUser
        folder=$WINEPREFIX/drive_c/users/$wine_user/AppData/Local/Programs/Vantelle
        menu="$WINEPREFIX/drive_c/users/$wine_user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
        hive=HKCU
    else
        flag=/AllUsers
        folder="$WINEPREFIX/drive_c/Program Files/Vantelle"
        menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
        hive=HKLM
    fi
    local key="$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantelle"

    step "installer, silent, $flag"
    local started=$SECONDS
    # Wine's notes on what it leaves undone show whether the installer set the shortcut's
    # properties, which Wine itself does not store (below).
    WINEDEBUG=fixme+shell "$wine" "$installer" /S "$flag" 2>"$work/installer-$mode.log" ||
        fail "the installer failed ($flag): $work/installer-$mode.log"
    "$wineserver" -w
    echo "installed in $((SECONDS - started)) s into $folder"
    [[ -d $folder ]] || fail "nothing installed in $folder"
    (cd "$folder" && find . -type f | sed 's|^\./||' | sort) >"$work/installed.list"
    { cat "$work/zip.list" && echo Uninstall.exe; } | sort >"$work/expected-install.list"
    diff -u "$work/expected-install.list" "$work/installed.list" >&2 ||
        fail "the installed files are not the zip's plus Uninstall.exe (above)"
    [[ -f $menu/Vantelle.lnk ]] || fail "no Start-menu entry $menu/Vantelle.lnk"
    # The shortcut carries the taskbar identity the program claims, stored as UTF-16. Wine (8)
    # accepts a shortcut's properties without storing them; there the installer must at least
    # have set and committed them.
    app_id=$(sed -n 's/.*WINDOWS_APP_USER_MODEL_ID = L"\([^"]*\)".*/\1/p' src/app/platform_niceties.h)
    if LC_ALL=C grep -aqP "$(printf '%s' "$app_id" | sed 's/[.]/\\./g; s/\(\\\.\|.\)/\1\\x00/g')" \
        "$menu/Vantelle.lnk"; then
        echo "the Start-menu entry carries the AppUserModelID $app_id"
    elif grep -q 'propertystore_SetValue.*stub' "$work/installer-$mode.log" &&
        grep -q 'propertystore_Commit.*stub' "$work/installer-$mode.log"; then
        echo "the installer set and committed the entry's AppUserModelID (Wine does not store it)"
    else
        fail "the Start-menu entry lacks the AppUserModelID $app_id"
    fi
    for other in HKCU HKLM; do
        [[ $other == "$hive" ]] && continue
        if "$wine" reg query "$other\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantelle" \
            >/dev/null 2>&1; then
            fail "a $flag install registered its uninstaller under $other"
        fi
    done
    local name uninstall
    name=$(registry_value "$key" DisplayName)
    [[ $name == Vantelle ]] || fail "Add/Remove Programs names it \"$name\", not Vantelle"
    [[ $(registry_value "$key" DisplayVersion) == "$version" ]] ||
        fail "Add/Remove Programs does not show version $version"
    uninstall=$(registry_value "$key" UninstallString)
    [[ $uninstall =~ ^\"([^\"]+)\"\ (.*)$ ]] ||
        fail "no usable UninstallString under $key: \"$uninstall\""
    local uninstaller=${BASH_REMATCH[1]} uninstall_options=${BASH_REMATCH[2]}

    convert_and_compare "$folder" "$work/out/install-$mode"

    if [[ $mode == user ]]; then
        step "installed window"
        VANTELLE_TRY_WINDOW_OUT=$work/window scripts/windows/try-window.sh "$folder" ||
            fail "the installed window did not come up, load and export as it should"
    fi

    step "uninstaller, silent, as registered: $uninstall"
    # shellcheck disable=SC2086 # the registered options are words
    "$wine" "$uninstaller" $uninstall_options /S || fail "the uninstaller failed"
    # The uninstaller runs from a copy of itself in the temporary folder, which outlives it.
    "$wineserver" -w
    [[ ! -e $folder ]] || fail "the uninstaller left $folder: $(find "$folder" | head)"
    [[ ! -e $menu/Vantelle.lnk ]] || fail "the uninstaller left the Start-menu entry"
    if "$wine" reg query "$key" >/dev/null 2>&1; then
        fail "the uninstaller left the key $key"
    fi
    echo "uninstalled: no folder, Start-menu entry or uninstall key left"
}

try_installer user
try_installer all
echo "test-package: every check passed"
