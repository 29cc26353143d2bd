#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Vantelle window. Without a display the window
# says so; the command-line tool works everywhere:
#   build/dev/src/cli/vantelle-cli convert samples/orbit.gif -o out/sample
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh dev
exec build/dev/src/app/vantelle "$@"
