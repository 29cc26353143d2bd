#!/bin/sh
# Remakes the still pictures of this folder with Debian's ffmpeg (apt-get install ffmpeg).
set -eu
cd "$(dirname "$0")"
# 16 x 8: the left half red, the right half blue, at JPEG's best quality without chroma
# subsampling, so each half decodes within a few levels of its colour.
ffmpeg -v error -y -f lavfi \
    -i "color=c=red:s=8x8,format=rgb24[a];color=c=blue:s=8x8,format=rgb24[b];[a][b]hstack" \
    -frames:v 1 -q:v 1 -pix_fmt yuvj444p red_blue_halves.jpg
