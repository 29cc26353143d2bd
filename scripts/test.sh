#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full build (window included) and
# the build without Qt, so the core never starts to depend on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "== formatting"
scripts/format.sh --check
export QT_QPA_PLATFORM=offscreen
for preset in dev headless; do
    echo "== $preset build"
    scripts/build.sh "$preset"
    echo "== $preset tests"
    ctest --preset "$preset" --parallel "$(nproc)"
done
