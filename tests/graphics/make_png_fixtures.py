#!/usr/bin/python3
"""Writes the PNG fixtures of the decoder tests with our own encoder (struct + zlib), and beside each
the pixels an independent decoder expects, as raw RGBA bytes (NAME.rgba, rows top-down).

    make_png_fixtures.py OUTDIR

8-bit images are decoded back with PIL for the expected pixels; for 16-bit images PIL's conversions
do not keep the high byte, so the expectation is the high byte of each sample, computed here.
"""
import os
import struct
import sys
import zlib

from PIL import Image

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out = bytearray()
    per = 8 // depth
    for i in range(0, len(samples), per):
        byte = 0
        group = samples[i:i + per]
        for j, s in enumerate(group):
            byte |= s << (8 - depth * (j + 1))
        out.append(byte)
    return bytes(out)


def encode(path, width, height, color_type, depth, pixels, palette=None, trns=None, interlace=False):
    """pixels[y][x] is a tuple of samples for the colour type (an index for palettes)."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]

    def scan(xs, ys):
        raw = b""
        for y in ys:
            samples = []
            for x in xs:
                samples.extend(pixels[y][x])
            raw += b"\0" + pack_row(samples, depth)
        return raw

    if interlace:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            xs = list(range(x0, width, dx))
            ys = list(range(y0, height, dy))
            if xs and ys:
                raw += scan(xs, ys)
    else:
        raw = scan(range(width), range(height))
    assert channels * depth >= 1
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlace else 0))
    if palette:
        png += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if trns is not None:
        png += chunk(b"tRNS", trns)
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def expect_with_pil(path):
    img = Image.open(path).convert("RGBA")
    with open(path[:-4] + ".rgba", "wb") as f:
        f.write(img.tobytes())


def expect_raw(path, rgba_rows):
    with open(path[:-4] + ".rgba", "wb") as f:
        for row in rgba_rows:
            for p in row:
                f.write(bytes(p))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    w, h = 7, 5

    def colour(x, y):
        return ((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x * 101 + y * 3) & 255)

    # RGBA with the documented corner cases in the first row.
    rgba = [[colour(x, y) + (((x + y) * 40) & 255,) for x in range(w)] for y in range(h)]
    rgba[0][0] = (255, 255, 255, 255)
    rgba[0][1] = (200, 100, 50, 128)
    rgba[0][2] = (10, 20, 30, 0)
    rgba[0][3] = (0, 0, 0, 255)
    rgba[0][4] = (1, 2, 3, 1)
    p = os.path.join(out, "rgba8.png")
    encode(p, w, h, 6, 8, rgba)
    expect_with_pil(p)

    rgb = [[colour(x, y) for x in range(w)] for y in range(h)]
    rgb[0][0] = (255, 0, 0)
    rgb[0][1] = (0, 0, 255)
    p = os.path.join(out, "rgb8.png")
    encode(p, w, h, 2, 8, rgb)
    expect_with_pil(p)

    # RGB with a tRNS colour key: the keyed colour becomes transparent.
    p = os.path.join(out, "rgb8_trns.png")
    encode(p, w, h, 2, 8, rgb, trns=struct.pack(">HHH", *rgb[1][1]))
    expect_with_pil(p)

    grey_alpha = [[((x * 30 + y * 50) & 255, (x * 60 + 40) & 255) for x in range(w)] for y in range(h)]
    p = os.path.join(out, "greya8.png")
    encode(p, w, h, 4, 8, grey_alpha)
    expect_with_pil(p)

    grey4 = [[((x + y) & 15,) for x in range(w)] for y in range(h)]
    p = os.path.join(out, "grey4.png")
    encode(p, w, h, 0, 4, grey4)
    expect_with_pil(p)

    # Palette images: red and blue must not trade places; one palette with transparency.
    palette = [(255, 0, 0), (0, 0, 255), (0, 255, 0), (250, 200, 60), (10, 20, 30)]
    indexed = [[((x + 2 * y) % len(palette),) for x in range(w)] for y in range(h)]
    p = os.path.join(out, "palette8.png")
    encode(p, w, h, 3, 8, indexed, palette=palette)
    expect_with_pil(p)
    p = os.path.join(out, "palette8_trns.png")
    encode(p, w, h, 3, 8, indexed, palette=palette, trns=bytes([255, 128, 0]))
    expect_with_pil(p)
    p = os.path.join(out, "palette2.png")
    encode(p, w, h, 3, 2, [[(v[0] % 4,) for v in row] for row in indexed], palette=palette[:4])
    expect_with_pil(p)

    grey16 = [[((x * 9000 + y * 3001) & 0xFFFF,) for x in range(w)] for y in range(h)]
    grey16[0][0] = (0xFFFF,)
    grey16[0][1] = (0x00FF,)
    p = os.path.join(out, "grey16.png")
    encode(p, w, h, 0, 16, grey16)
    expect_raw(p, [[(s[0] >> 8,) * 3 + (255,) for s in row] for row in grey16])

    rgba16 = [[(x * 9000 & 0xFFFF, y * 12000 & 0xFFFF, (x + y) * 5000 & 0xFFFF, 0xFFFF - x * 4000)
               for x in range(w)] for y in range(h)]
    p = os.path.join(out, "rgba16.png")
    encode(p, w, h, 6, 16, rgba16)
    expect_raw(p, [[tuple(s >> 8 for s in px) for px in row] for row in rgba16])

    # Twins: the same pixels with and without Adam7 interlacing, on a size that uses every pass.
    iw, ih = 13, 11
    twin = [[colour(x, y) + ((x * 19 + y * 23) & 255,) for x in range(iw)] for y in range(ih)]
    p = os.path.join(out, "twin_plain.png")
    encode(p, iw, ih, 6, 8, twin)
    expect_with_pil(p)
    p = os.path.join(out, "twin_adam7.png")
    encode(p, iw, ih, 6, 8, twin, interlace=True)
    expect_with_pil(p)


if __name__ == "__main__":
    main()
