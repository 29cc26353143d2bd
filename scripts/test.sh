#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full build (window included), the
# build without Qt, so the core never starts to depend on it, the full build again under
# AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails its test, and the
# Windows build of the core and the command line with its tests under Wine (its libraries are
# built from Debian's sources the first time, about 10 minutes; VANTELLE_SKIP_WINDOWS=1 leaves
# this last stage out of a quick run on a developer's machine).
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

if [[ ${VANTELLE_SKIP_WINDOWS:-0} != 1 ]]; then
    echo "== windows libraries"
    scripts/windows/build-deps.sh
    echo "== windows-headless build and tests under Wine"
    scripts/windows/test.sh
fi
