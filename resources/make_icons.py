#!/usr/bin/env python3
"""Draws the program's icons and the maker's logo: app_icon.png, app_icon.ico, harrowlark_logo.png
and the icon theme's sizes in hicolor/.

Run from anywhere: /usr/bin/python3 resources/make_icons.py (needs Pillow). Everything is drawn at
four times the size and scaled down, which smooths the edges.
"""
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

HERE = Path(__file__).resolve().parent
ACCENT = (71, 119, 255)
ACCENT_LIGHT = (102, 144, 255)
CARD = (27, 32, 48)
NIGHT = (17, 19, 26)
WHITE = (242, 245, 255)
AMBER = (255, 196, 61)


def app_icon(size=256):
    s = size * 4
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, s - 1, s - 1], radius=s // 5, fill=ACCENT)
    # A 3 x 3 sheet of frames: the texture atlas, one cell lit like the frame now playing.
    margin, gap = s * 0.2, s * 0.05
    cell = (s - 2 * margin - 2 * gap) / 3
    for row in range(3):
        for col in range(3):
            x = margin + col * (cell + gap)
            y = margin + row * (cell + gap)
            lit = (row, col) == (1, 1)
            d.rounded_rectangle([x, y, x + cell, y + cell], radius=cell * 0.18,
                                fill=AMBER if lit else WHITE if (row + col) % 2 == 0 else (200, 212, 255))
    return img.resize((size, size), Image.LANCZOS)


def logo(width=640, height=200):
    w, h = width * 4, height * 4
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # Emblem: a circle with a lark's wing drawn as three rising strokes.
    r = h * 0.42
    cx, cy = h * 0.5, h * 0.5
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=CARD, outline=ACCENT, width=int(h * 0.04))
    for i, colour in enumerate((AMBER, ACCENT_LIGHT, ACCENT)):
        off = (i - 1) * r * 0.32
        d.line([(cx - r * 0.55, cy - r * 0.05 + off), (cx - r * 0.05, cy + r * 0.3 + off),
                (cx + r * 0.55, cy - r * 0.35 + off)], fill=colour, width=int(h * 0.055),
               joint="curve")
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", int(h * 0.27))
    except OSError:
        font = ImageFont.load_default()
    d.text((h * 1.02, h * 0.5), "Harrowlark", font=font, fill=WHITE, anchor="lm")
    return img.resize((width, height), Image.LANCZOS)


def main():
    icon = app_icon()
    icon.save(HERE / "app_icon.png")
    icon.save(HERE / "app_icon.ico", sizes=[(16, 16), (24, 24), (32, 32), (48, 48), (64, 64),
                                            (128, 128), (256, 256)])
    logo().save(HERE / "harrowlark_logo.png")
    # The desktop's icon theme takes the smaller sizes as files of their own, scaled as the .ico's
    # are; app_icon.png is installed as the 256 x 256 one.
    for size in (16, 24, 32, 48, 64, 128):
        folder = HERE / "hicolor" / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        small = icon.copy()
        small.thumbnail((size, size), Image.LANCZOS, reducing_gap=None)
        small.save(folder / "vantelle.png")


if __name__ == "__main__":
    main()
