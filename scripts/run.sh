#!/usr/bin/env bash
# Installs what is missing, builds the window and the command-line tool optimised (no tests, no
# benchmarks: those are scripts/test.sh's job) and starts the Vantelle window. Without a display
# the window says so; the command-line tool works everywhere:
#   build/release/src/cli/vantelle-cli convert samples/orbit.gif -o out/sample
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --parallel "$(nproc)" --target vantelle vantelle-cli
exec build/release/src/app/vantelle "$@"
