#!/usr/bin/env bash
# Builds the Debian package from this tree in one go: installs what is missing, builds the
# release configuration with Debian's hardening flags, runs cpack, then checks the package it
# made: its Depends line, its files, that the packaged vantelle-cli converts the sample and that
# the packaged window starts and reads its icons from the installed data folder.
# Prints the path of the .deb last. Install it with: sudo apt install ./build/release/vantelle_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh

echo "== release build"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
# CMake reads CFLAGS, CXXFLAGS and LDFLAGS but not CPPFLAGS, which holds _FORTIFY_SOURCE.
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
# The changelog's date, and so the package, stay the same from one build of a commit to the next.
if git rev-parse --git-dir >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi
cmake --preset release --fresh >/dev/null
cmake --build --preset release --parallel "$(nproc)"

echo "== package"
build=$root/build/release
rm -f "$build"/vantelle_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/vantelle_*.deb)
deb=${debs[0]}
[[ -f $deb ]] || { echo "cpack made no vantelle_*.deb in $build" >&2; exit 1; }
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Section

echo "== checks"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/vantelle usr/bin/vantelle-cli usr/share/applications/vantelle.desktop \
    usr/share/icons/hicolor/48x48/apps/vantelle.png usr/share/man/man1/vantelle-cli.1.gz \
    usr/share/vantelle/resources/app_icon.png usr/share/vantelle/resources/harrowlark_logo.png; do
    [[ -f $scratch/root/$file ]] || { echo "the package lacks /$file" >&2; exit 1; }
done
if dpkg-deb -c "$deb" | grep -E 'screenshot|_tests|bench' >&2; then
    echo "the package holds build-only programs" >&2
    exit 1
fi
if ! dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6'; then
    echo "the Depends line lacks the Qt libraries: was dpkg-shlibdeps run?" >&2
    exit 1
fi
if ! dpkg-deb --field "$deb" Depends | grep -q 'libavcodec[0-9]'; then
    echo "the Depends line lacks FFmpeg's libraries, which videos are decoded with" >&2
    exit 1
fi
desktop-file-validate "$scratch/root/usr/share/applications/vantelle.desktop"

"$scratch/root/usr/bin/vantelle-cli" convert samples/orbit.gif -o "$scratch/out" --quiet
atlases=("$scratch"/out/orbit_sl_atlas_*.png)
[[ -f ${atlases[0]} ]] || { echo "the packaged vantelle-cli wrote no atlas" >&2; exit 1; }
echo "packaged vantelle-cli converted samples/orbit.gif: $(ls "$scratch/out" | tr '\n' ' ')"
# FFmpeg's libraries are loaded only for a video: the packaged tool must find them.
"$scratch/root/usr/bin/vantelle-cli" convert tests/data/video/colours_25fps.mp4 \
    -o "$scratch/video" --quiet
atlases=("$scratch"/video/colours_25fps_sl_atlas_*.png)
[[ -f ${atlases[0]} ]] || { echo "the packaged vantelle-cli wrote no atlas of a video" >&2; exit 1; }

# The window waits at its start-up gate; it must still be running after a few seconds, and by
# then it has opened the maker's logo from the package's data folder, not from this source tree.
status=0
HOME=$scratch QT_QPA_PLATFORM=offscreen strace -f -qq -e trace=openat -o "$scratch/opened" \
    timeout 4 "$scratch/root/usr/bin/vantelle" || status=$?
if ((status != 124)); then
    echo "the packaged window exited with status $status before it was stopped" >&2
    exit 1
fi
if ! grep -v ENOENT "$scratch/opened" | grep -q "$scratch/root/usr/share/vantelle/resources/harrowlark_logo.png"; then
    echo "the packaged window did not read its logo from /usr/share/vantelle/resources" >&2
    exit 1
fi
echo "packaged window started, stayed up 4 s and read /usr/share/vantelle/resources"

if command -v lintian >/dev/null; then
    echo "== lintian"
    lintian --info "$deb" || true
fi
echo "$deb"
