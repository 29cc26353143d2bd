#!/usr/bin/env bash
# Builds the windows-headless preset (everything but the window) and runs every core and
# command-line test program under Wine, headless, then names the programs that failed. The
# libraries must be built first: scripts/windows/build-deps.sh.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
jobs=${VANTELLE_JOBS:-2}

build=build/windows-headless
cmake --preset windows-headless >/dev/null
cmake --build --preset windows-headless -j "$jobs"

# A test's standard input is a regular file: Wine hands a program's "standard input is a
# terminal" flag (which /dev/null counts as) down through cmd.exe to the programs it starts with
# their input redirected from a file, where Windows does not.
no_input=$build/no-input
: >"$no_input"

failed=()
for program in "$build"/tests/*/vantelle_*_tests.exe; do
    name=$(basename "$program" .exe)
    echo "=== $name"
    started=$SECONDS
    if scripts/windows/wine-run.sh "$program" --gtest_brief=1 "$@" <"$no_input"; then
        echo "=== $name passed in $((SECONDS - started)) s"
    else
        echo "=== $name FAILED"
        failed+=("$name")
    fi
done

if ((${#failed[@]})); then
    echo "Failed under Wine: ${failed[*]}"
    exit 1
fi
echo "Every test program passed under Wine."
