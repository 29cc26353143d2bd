#!/usr/bin/python3
"""Writes the Lanczos golden fixtures used by image_ops_test.cpp.

Builds a few small opaque pictures from fixed formulas, resizes them with Pillow's
Image.resize(..., Image.LANCZOS) and writes inputs and expected outputs to tests/data/lanczos/
as ".rgba" files, plus manifest.txt naming each case. Deterministic: running it again gives the
same bytes. Run with /usr/bin/python3 (Pillow 9.4 was used for the committed files).

File format (".rgba"): the 4 bytes "RGBA", width and height as unsigned 32-bit little-endian
integers, then width * height pixels of 8-bit R, G, B, A, row by row without padding. The size
also appears in the file name for readability.

manifest.txt: one case a line, "<input file> <expected output file> <width> <height>"; lines
starting with '#' are comments.
"""

import pathlib
import struct

import PIL
from PIL import Image

OUT_DIR = pathlib.Path(__file__).resolve().parent.parent / "data" / "lanczos"


def noise(x, y, seed):
    """A fixed pseudo-random value 0..255 from integer hashing (no random module)."""
    v = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    v = ((v ^ (v >> 13)) * 1274126177) & 0xFFFFFFFF
    return (v ^ (v >> 16)) & 0xFF


def gradient_with_noise(width, height):
    """Smooth colour ramps with +-24 levels of noise: a photo-like picture."""
    im = Image.new("RGB", (width, height))
    px = im.load()
    for y in range(height):
        for x in range(width):
            r = 20 + 200 * x // max(1, width - 1) + noise(x, y, 1) % 49 - 24
            g = 230 - 190 * y // max(1, height - 1) + noise(x, y, 2) % 49 - 24
            b = 60 + (x * y * 7) % 140 + noise(x, y, 3) % 49 - 24
            px[x, y] = tuple(max(0, min(255, c)) for c in (r, g, b))
    return im


def checkerboard(width, height, cell):
    """Hard-edged coloured squares: the worst case for ringing and clipping."""
    colours = [(250, 240, 20), (10, 30, 200), (230, 20, 40), (5, 5, 5)]
    im = Image.new("RGB", (width, height))
    px = im.load()
    for y in range(height):
        for x in range(width):
            cx, cy = x // cell, y // cell
            px[x, y] = colours[(cx + cy) % 2 + 2 * ((cx // 2 + cy // 2) % 2)]
    return im


def write_rgba(im, name):
    rgba = im.convert("RGBA")
    w, h = rgba.size
    data = b"RGBA" + struct.pack("<II", w, h) + rgba.tobytes()
    (OUT_DIR / name).write_bytes(data)
    return name


def main():
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    for old in OUT_DIR.glob("*.rgba"):
        old.unlink()

    sources = {
        "gradient": gradient_with_noise(37, 23),
        "checker": checkerboard(18, 14, 3),
    }
    cases = {
        "gradient": [(20, 13), (61, 41), (37, 9), (15, 23), (5, 4)],
        "checker": [(7, 5), (29, 23), (40, 6)],
    }

    lines = [
        "# Written by tests/imaging/make_lanczos_goldens.py with Pillow " + PIL.__version__ + ".",
        "# <input> <expected> <width> <height>: Image.resize((width, height), Image.LANCZOS)",
    ]
    for key, im in sources.items():
        w, h = im.size
        source_name = write_rgba(im, f"{key}_{w}x{h}.rgba")
        for tw, th in cases[key]:
            out = im.resize((tw, th), Image.LANCZOS)
            out_name = write_rgba(out, f"{key}_{w}x{h}_to_{tw}x{th}.rgba")
            lines.append(f"{source_name} {out_name} {tw} {th}")
    (OUT_DIR / "manifest.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
