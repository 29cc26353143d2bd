#!/usr/bin/env bash
# Drives the Windows window under wine64 on a virtual X screen as a user would: passes the
# start-up gate, opens samples/orbit.gif through the Open dialog, lets it play, exports with the
# default settings through the folder dialog, and checks that the export holds exactly the files
# the Linux vantelle-cli writes for `convert samples/orbit.gif`, byte for byte (the scripts with
# Windows line ends: scripts/windows/compare-export.sh). Screenshots of
# the gate, the main window with the sample and the export's message land in the output folder.
#
# usage: scripts/windows/try-window.sh [PROGRAM_FOLDER]
# PROGRAM_FOLDER holds vantelle.exe with what it loads, as the packages lay it out; by default
# build/windows is installed into build/windows/stage for it (build the windows preset first,
# e.g. with scripts/windows/package.sh). The program runs with nothing on WINEPATH, so a DLL the
# packages lack fails here too. WINEPREFIX picks the Wine prefix (build/windows/wine-window by
# default); VANTELLE_TRY_WINDOW_OUT the output folder (build/windows/try-window by default).
set -euo pipefail
shopt -s inherit_errexit

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
jobs=${VANTELLE_JOBS:-2}

fail() {
    echo "try-window: $*" >&2
    exit 1
}

"$repo/scripts/windows/install-missing.sh" wine64 fonts-wine xvfb xdotool x11-apps netpbm

out=$(realpath -m "${VANTELLE_TRY_WINDOW_OUT:-build/windows/try-window}")
rm -rf "$out"
mkdir -p "$out"

if (($#)); then
    program_folder=$(realpath "$1")
else
    [[ -f build/windows/build.ninja ]] || fail "build the windows preset first (scripts/windows/package.sh)"
    program_folder=$repo/build/windows/stage
    rm -rf "$program_folder"
    cmake --install build/windows --prefix "$program_folder" >/dev/null
fi
[[ -f $program_folder/vantelle.exe ]] || fail "no vantelle.exe in $program_folder"

# What the export must match: the Linux command-line tool with the same (default) settings.
linux_cli=$repo/build/release/src/cli/vantelle-cli
if [[ ! -x $linux_cli ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target vantelle-cli -j "$jobs"
fi
"$linux_cli" convert samples/orbit.gif -o "$out/linux" --quiet

# Wine's Z: drive is the Unix root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

export WINEPREFIX=${WINEPREFIX:-$repo/build/windows/wine-window}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer prompts, no crash debugger; nothing on WINEPATH.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset WINEPATH WAYLAND_DISPLAY
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

xvfb_pid=""
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    return 0
}
trap cleanup EXIT

# A screen of its own, on the first free display number Xvfb finds.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((tenth = 0; tenth < 100; ++tenth)); do
    [[ -s $out/display ]] && break
    sleep 0.1
done
[[ -s $out/display ]] || fail "Xvfb did not start: $(cat "$out/xvfb.log")"
DISPLAY=:$(head -n 1 "$out/display")
export DISPLAY

mkdir -p "$WINEPREFIX"
# A Wine server still running in this prefix from work without a display (the package test's
# installs and conversions) would start the program there too, and its windows would never
# reach this screen.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wine" wineboot -i >"$out/wineboot.log" 2>&1 || fail "wineboot failed: $out/wineboot.log"
# Without a window manager on the screen, Wine draws the windows' frames and title bars itself,
# so the screenshots show them as Windows would, icon included.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

shoot() {
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/$1.png"
    echo "screenshot: $out/$1.png"
}

# The one visible window whose title matches, waited for up to $2 seconds.
wait_window() {
    local pattern=$1 seconds=$2 id
    for ((tenth = 0; tenth < seconds * 10; ++tenth)); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -n 1 || true)
        if [[ -n $id ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    shoot "timeout"
    fail "no window titled \"$pattern\" after $seconds s (screen: $out/timeout.png)"
}

wait_gone() {
    local id=$1 seconds=$2
    for ((tenth = 0; tenth < seconds * 10; ++tenth)); do
        xdotool getwindowname "$id" >/dev/null 2>&1 || return 0
        xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' || return 0
        sleep 0.1
    done
    shoot "timeout"
    fail "window $id still open after $seconds s (screen: $out/timeout.png)"
}

# Gives window $1 the keyboard: no window manager runs on the screen to hand it to new windows.
focus() {
    xdotool windowfocus "$1" 2>/dev/null || true
    sleep 0.3
}

# Types a path into the file name field of dialog $1, which has it focused, and confirms it.
type_path() {
    focus "$1"
    xdotool type --delay 15 "$(windows_path "$2")"
    xdotool key Return
}

version=$(sed -n 's/^project(Vantelle VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
title="Vantelle v$version"

(cd "$out" && exec "$wine" "$program_folder/vantelle.exe" >"$out/vantelle.log" 2>&1) &
program_pid=$!
started=$SECONDS

gate=$(wait_window "^$title\$" 60)
echo "gate up after $((SECONDS - started)) s"
# The gate's progress bar fills in about a second before Continue can be pressed.
sleep 3
shoot gate
# Wine's frame sits round the gate's 960x620 client area, the title bar above it.
eval "$(xdotool getwindowgeometry --shell "$gate")"
border=$(((WIDTH - 960) / 2))
top=$((HEIGHT - 620 - border))
xdotool mousemove --window "$gate" $((border + 530)) $((top + 535)) click 1
sleep 0.5
shoot gate-agreed
xdotool mousemove --window "$gate" $((border + 825)) $((top + 560)) click 1
wait_gone "$gate" 20

main=$(wait_window "^$title\$" 30)
sleep 2
focus "$main"
xdotool key ctrl+o
open_dialog=$(wait_window "^Choose a GIF, WebP, PNG, video or the images of a sequence\$" 20)
sleep 1
shoot open-dialog
type_path "$open_dialog" "$repo/samples/orbit.gif"
wait_gone "$open_dialog" 20
sleep 2
shoot main-window
# Space starts the preview; moments of the playing sample must differ. The sample loops in
# about a second under Wine, so two shots a loop apart can match: three, at uneven gaps, cannot
# all match while it plays.
focus "$main"
xdotool key space
sleep 1
shoot playing-1
sleep 0.3
shoot playing-2
sleep 0.55
shoot playing-3
if cmp -s "$out/playing-1.png" "$out/playing-2.png" &&
    cmp -s "$out/playing-2.png" "$out/playing-3.png"; then
    fail "the preview does not play after Space"
fi
xdotool key space

focus "$main"
xdotool key ctrl+e
# Wine titles its folder picker "Select Folder" whatever title the program asks for.
folder_dialog=$(wait_window "^(Choose export folder|Select Folder)$" 20)
mkdir -p "$out/window"
sleep 1
type_path "$folder_dialog" "$out/window"
sleep 1
shoot export-dialog
# Entering a folder's path opens it in the dialog; Return again picks the open folder.
if xwininfo -id "$folder_dialog" 2>/dev/null | grep -q IsViewable; then
    focus "$folder_dialog"
    xdotool key Return
fi
wait_gone "$folder_dialog" 20

done_box=$(wait_window "^Vantelle\$" 60)
sleep 1
shoot export-complete
focus "$done_box"
xdotool key Return

scripts/windows/compare-export.sh "$out/linux" "$out/window" ||
    fail "the window's export differs from the Linux vantelle-cli's (above)"
kill -0 "$program_pid" 2>/dev/null || fail "the window has gone away"
# Closing the main window ends the program, successfully.
focus "$main"
xdotool key alt+F4
for ((tenth = 0; tenth < 150; ++tenth)); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the window did not close on Alt+F4"
status=0
wait "$program_pid" || status=$?
((status == 0)) || fail "the window exited with status $status when closed"
echo "screenshots in $out"
