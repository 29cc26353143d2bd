#!/usr/bin/env bash
# usage: scripts/windows/compare-export.sh LINUX_FOLDER WINDOWS_FOLDER
# Succeeds when a Windows build exported the same files as the Linux build: the same names, the
# atlases byte for byte, and the scripts byte for byte once the Linux line feeds are written as
# Windows writes text files a user opens, "\r\n" (base/line_ends.h). Names what differs.
set -euo pipefail

linux=$1
windows=$2
list() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }

if ! diff -u <(list "$linux") <(list "$windows") >&2; then
    echo "$windows holds other files than $linux (above)" >&2
    exit 1
fi
files=$(list "$linux")
[[ -n $files ]] || { echo "$linux is empty" >&2 && exit 1; }
while read -r file; do
    if [[ $file == *.lsl ]]; then
        cmp <(perl -pe 's/\n/\r\n/' "$linux/$file") "$windows/$file" >&2 ||
            { echo "$file differs from the Linux one with Windows line ends" >&2 && exit 1; }
    else
        cmp "$linux/$file" "$windows/$file" >&2 || exit 1
    fi
done <<<"$files"
echo "$(wc -l <<<"$files") files the same: $(tr '\n' ' ' <<<"$files")"
