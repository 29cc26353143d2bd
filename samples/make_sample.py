#!/usr/bin/python3
"""Draws samples/orbit.gif: a small moon circling a sun on a transparent background.

Run once with Debian's python3 and python3-pil; the GIF is committed next to this script.
"""
import math
from pathlib import Path

from PIL import Image, ImageDraw

SIZE = 96
FRAMES = 12
DURATION_MS = 70


def frame(i: int) -> Image.Image:
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = SIZE / 2
    d.ellipse((c - 14, c - 14, c + 14, c + 14), fill=(255, 196, 64, 255))
    d.ellipse((c - 9, c - 11, c + 3, c - 1), fill=(255, 228, 140, 255))
    d.ellipse((c - 34, c - 34, c + 34, c + 34), outline=(90, 110, 160, 255))
    # A faint halo that always encloses the moon keeps every frame's visible bounds the same,
    # so the atlas cells line up when they play.
    d.ellipse((c - 45, c - 45, c + 45, c + 45), outline=(40, 52, 82, 160))
    angle = 2 * math.pi * i / FRAMES
    x, y = c + 34 * math.cos(angle), c + 34 * math.sin(angle)
    d.ellipse((x - 8, y - 8, x + 8, y + 8), fill=(71, 119, 255, 255))
    d.ellipse((x - 5, y - 6, x, y - 1), fill=(160, 190, 255, 255))
    return img


def main() -> None:
    frames = [frame(i) for i in range(FRAMES)]
    out = Path(__file__).with_name("orbit.gif")
    frames[0].save(out, save_all=True, append_images=frames[1:], duration=DURATION_MS,
                   loop=0, disposal=2, transparency=0, optimize=False)


if __name__ == "__main__":
    main()
