#!/usr/bin/env bash
# Builds the fuzz preset and runs one harness: scripts/fuzz.sh gif|gif_lzw|video|apng|webp [seconds].
# Starts from the seeds in fuzz/corpus/<name> and keeps what it learns in build/fuzz/corpus/<name>;
# an input that breaks the loader is saved in build/fuzz/artifacts/<name>/ and ends the run.
# Runs at the lowest priority, one process, so it never slows builds on the same machine.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:?usage: scripts/fuzz.sh gif|gif_lzw|video|apng|webp [seconds]}"
seconds="${2:-600}"
case "$name" in
gif | gif_lzw | video | apng | webp) ;;
*)
    echo "unknown harness: $name (gif, gif_lzw, video, apng or webp)" >&2
    exit 2
    ;;
esac

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
work="build/fuzz/corpus/$name"
artifacts="build/fuzz/artifacts/$name"
mkdir -p "$work" "$artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Harnesses without seeds of their own start from what earlier runs learnt.
seeds=()
[[ -d fuzz/corpus/$name ]] && seeds=("fuzz/corpus/$name")
exec nice -n 19 "build/fuzz/fuzz/vantelle_${name}_fuzzer" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$work" "${seeds[@]}"
