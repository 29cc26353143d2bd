#!/usr/bin/env bash
# Formats every C++ file of the repository by .clang-format. With --check, changes nothing and
# fails, naming the files, when any file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [[ "${1:-}" == "--check" ]]; then
    unformatted=()
    for file in "${files[@]}"; do
        if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
            unformatted+=("$file")
        fi
    done
    if ((${#unformatted[@]})); then
        echo "Not formatted by .clang-format (run scripts/format.sh):" >&2
        printf '  %s\n' "${unformatted[@]}" >&2
        exit 1
    fi
    echo "All ${#files[@]} C++ files are formatted."
else
    clang-format -i "${files[@]}"
fi
