#!/usr/bin/env bash
# Peak memory and time of `vantelle-cli convert` on the oversized sources that
# make_hostile_sources writes (bench/README.md, "Oversized sources").
#
#   bench/measure_hostile_sources.sh CLI INPUT_FOLDER [ADDRESS_SPACE_LIMIT_KIB]
#
# With a limit, each run is under `ulimit -v`, which stands for a machine with that much memory
# free. Needs GNU time (/usr/bin/time, Debian package "time").
set -euo pipefail

cli=$1
inputs=$2
limit=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "| Input | Peak RSS | Wall time | Exit | Message |"
echo "|---|---|---|---|---|"
for input in "$inputs"/*; do
    (
        if [[ -n $limit ]]; then
            ulimit -v "$limit"
        fi
        /usr/bin/time -v -o "$work/time" "$cli" convert "$input" -o "$work/out" --quiet \
            >"$work/stdout" 2>"$work/stderr"
    ) && code=0 || code=$?
    peak_kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
    message=$(grep -v '^Could not load file:$' "$work/stderr" | head -n 1 || true)
    printf '| %s | %d MiB | %s | %s | %s |\n' "$(basename "$input")" $((peak_kib / 1024)) \
        "$wall" "$code" "${message:-(exported)}"
    rm -rf "$work/out"
done
