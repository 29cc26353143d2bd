#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full build (window included), the
# build without Qt, so the core never starts to depend on it, and the full build again under
# AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
echo "== formatting"
scripts/format.sh --check
export QT_QPA_PLATFORM=offscreen
for preset in dev headless sanitize; do
    echo "== $preset build"
    scripts/build.sh "$preset"
    echo "== $preset tests"
    ctest --preset "$preset" --parallel "$(nproc)"
done
