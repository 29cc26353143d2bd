#!/usr/bin/env bash
# Installs what is missing, builds, and converts the bundled sample animation with the command
# line tool into out/sample (atlases and LSL scripts).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh dev
cli=build/dev/src/cli/vantelle-cli
"$cli" estimate samples/orbit.gif
echo
"$cli" convert samples/orbit.gif -o out/sample
echo "Written to $(pwd)/out/sample"
