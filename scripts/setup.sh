#!/usr/bin/env bash
# Installs the Debian packages Vantelle builds with, skipping those already there.
# Safe to run again; uses sudo when not run as root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format git
    libgif-dev libspng-dev libwebp-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libcli11-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libgl-dev fonts-dejavu-core xvfb xauth
    dpkg-dev file desktop-file-utils strace time
    # zsh: the tests load vantelle-cli's zsh completion in it (bash's is loaded in bash).
    zsh
    # ffmpeg: the tests write clips with transparency (WebM, ProRes 4444) the way other programs do.
    ffmpeg
    # The sanitize and fuzz presets: clang, its sanitizer and libFuzzer runtimes, and llvm's
    # symbolizer so their reports name source lines.
    clang libclang-rt-dev llvm
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
