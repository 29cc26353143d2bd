#!/usr/bin/env python3
"""Writes the GIF seeds of the fuzzer's corpus: a few tiny files that between them reach each
part of the format the loader handles (global and local colour tables, transparency, every
disposal, interlacing, sub-images off the screen's origin, the looping extension, a comment)."""
import pathlib
import struct

OUT = pathlib.Path(__file__).resolve().parent / "corpus" / "gif"


def lzw(pixels, min_code_size):
    """Codes every pixel as a literal, clearing before the table would need wider codes: valid
    LZW that any decoder reads, without needing a real compressor."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    room = (1 << width) - (end + 1) - 1
    codes = [clear]
    for i, p in enumerate(pixels):
        if i and i % room == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    bits, count, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\0")


def palette(size):
    return b"".join(bytes(((i * 85) & 0xFF, (i * 51) & 0xFF, (255 - i * 37) & 0xFF))
                    for i in range(size))


def screen(width, height, colours=4, background=0):
    bits = (colours - 1).bit_length() - 1
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | 0x70 | bits, background, 0)
    return head + palette(colours)


def looping(count=0):
    return b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", count) + b"\0"


def control(delay, disposal=0, transparent=None):
    flags = (disposal << 2) | (1 if transparent is not None else 0)
    return b"\x21\xf9\x04" + struct.pack("<BHB", flags, delay, transparent or 0) + b"\0"


def image(left, top, width, height, pixels, interlaced=False, local_colours=0, code_size=2):
    flags = 0x40 if interlaced else 0
    table = b""
    if local_colours:
        flags |= 0x80 | ((local_colours - 1).bit_length() - 1)
        table = palette(local_colours)
    head = b"\x2c" + struct.pack("<HHHHB", left, top, width, height, flags)
    return head + table + lzw(pixels, code_size)


def write(name, data):
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / name).write_bytes(data + b"\x3b")


def main():
    write("still_2x2.gif", screen(2, 2) + image(0, 0, 2, 2, [0, 1, 2, 3]))
    write("animated_disposals.gif",
          screen(6, 4) + looping() +
          control(5, 1) + image(0, 0, 6, 4, [i % 4 for i in range(24)]) +
          control(7, 2, transparent=0) + image(1, 1, 3, 2, [0, 1, 2, 3, 0, 1]) +
          control(0, 3, transparent=3) + image(2, 0, 4, 4, [3, 2, 1, 0] * 4) +
          control(10, 0) + image(0, 2, 2, 2, [1, 1, 2, 2]))
    write("interlaced_local_table.gif",
          screen(3, 9, colours=2) + b"\x21\xfe\x05hello\0" +
          control(4) + image(0, 0, 3, 9, [i % 8 for i in range(27)], interlaced=True,
                             local_colours=8, code_size=3))
    write("subimage_outside.gif",
          screen(4, 4) + control(3, 2) + image(2, 2, 4, 4, [i % 4 for i in range(16)]) +
          control(3, 0, transparent=1) + image(0, 0, 1, 1, [1]))


if __name__ == "__main__":
    main()
