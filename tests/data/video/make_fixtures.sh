#!/bin/sh
# Rebuilds the video fixtures of the loader tests. Needs an ffmpeg with libx264.
set -e
cd "$(dirname "$0")"
quiet="-hide_banner -loglevel error -y"

# 2 s, 32x24, 25 fps, H.264 in MP4 (B-frames, edit list). Frame N is one colour that names it:
# red = (N mod 5) * 60, green = floor(N / 5) * 25, blue = 128.
ffmpeg $quiet -f lavfi \
    -i "color=c=black:s=32x24:r=25:d=2,format=gbrp,geq=r='mod(N,5)*60':g='floor(N/5)*25':b='128'" \
    -c:v libx264 -qp 10 -pix_fmt yuv420p -movflags +faststart colours_25fps.mp4

# 3 s, 32x24, 30 fps, H.264 in MP4, B-frames in runs of three whose middle one is a reference.
# Frame N is red = (N mod 10) * 25, green = floor(N / 10) * 25, blue = 128.
ffmpeg $quiet -f lavfi \
    -i "color=c=black:s=32x24:r=30:d=3,format=gbrp,geq=r='mod(N,10)*25':g='floor(N/10)*25':b='128'" \
    -c:v libx264 -qp 10 -bf 3 -x264-params b-adapt=0:b-pyramid=normal:scenecut=0 -pix_fmt yuv420p \
    -movflags +faststart bframes_30fps.mp4

# 51 s, 16x16, 5 fps, H.264 in Matroska (millisecond timestamps), one key frame. The red level
# steps every 10 seconds: floor(N / 50) * 50.
ffmpeg $quiet -f lavfi \
    -i "color=c=black:s=16x16:r=5:d=51,format=gbrp,geq=r='floor(N/50)*50':g='0':b='0'" \
    -c:v libx264 -crf 20 -g 1000 -pix_fmt yuv420p long_5fps.mkv

# A still picture, which the video decoder must refuse.
ffmpeg $quiet -f lavfi -i "color=c=red:s=4x4" -frames:v 1 still.png

# 1 s, 8x8, 5 fps, PNG frames with alpha in QuickTime: half-transparent orange.
ffmpeg $quiet -f lavfi -i "color=c=0xff8000@0.5:s=8x8:r=5:d=1,format=rgba" -c:v png \
    translucent.mov
