#!/usr/bin/python3
"""Writes resource blobs with struct and zlib alone, independently of the C++ writer, so that the
readers are checked against the format rather than against themselves.

    make_resource_fixture.py OUTDIR

OUTDIR/fixture.res2        a RESOURCE2 blob (stored and compressed entries, unsorted index, a
                           duplicate name, trailing bytes after the index records)
OUTDIR/legacy_packed.res   a legacy "resource" blob with a compressed payload
OUTDIR/legacy_stored.res   the same chunks, payload stored
OUTDIR/expected/N.bin      the bytes the reader must hand back for manifest line N
OUTDIR/manifest.txt        lines "blob<TAB>entry name<TAB>N" (first match wins for duplicates)
"""
import os
import struct
import sys
import zlib

STORED_PATTERN = (0x5A, 0xC3)
LEGACY_PATTERN = (0x3D, 0x96)


def xor(data, pattern):
    return bytes(b ^ pattern[i & 1] for i, b in enumerate(data))


def legacy_scramble(data):
    # Inverse of the reader: reverse the even-offset four-byte windows from 0 upwards, then XOR.
    buf = bytearray(data)
    if len(buf) >= 4:
        last = (len(buf) - 4) & ~1
        for o in range(0, last + 1, 2):
            buf[o:o + 4] = buf[o:o + 4][::-1]
    return xor(bytes(buf), LEGACY_PATTERN)


def pseudo_random(n, seed):
    out = bytearray()
    x = seed
    while len(out) < n:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def resource2(entries):
    """entries: list of (name, data, compress)."""
    index = b""
    data = b""
    for name, payload, compress in entries:
        raw = name.encode("utf-8")
        assert len(raw) < 256
        # Bytes after the terminator are not read: fill them with noise on purpose.
        record_name = raw + b"\0" + pseudo_random(255 - len(raw), len(raw))
        if compress:
            body = zlib.compress(payload, 9)
            packed = len(body)
        else:
            body = xor(payload, STORED_PATTERN)
            packed = -1
        index += record_name + struct.pack("<iii", len(payload), packed, len(data))
        data += body
    count = len(entries)
    # The inflated index may run up to 100 bytes past count x 268.
    packed_index = zlib.compress(index + b"\xAB" * 60, 6)
    header = b"RESOURCE2\0" + b"\x11\x22" + struct.pack("<ii", 20, 8192)
    index_header = struct.pack("<iiiii", 0x1234, 20 + len(packed_index), count * 268, len(packed_index), count)
    return header + index_header + packed_index + data


def legacy(chunks, compress):
    payload = b""
    for name, body in chunks:
        raw = name.encode("utf-8")
        head = b"Rcnk\0" + raw + b"\0" * (259 - len(raw))
        assert len(head) == 264
        head += struct.pack("<iiii", 280, 7, len(body), 0)
        assert len(head) == 280
        payload += head + body
    unpacked = len(payload)
    stored = zlib.compress(payload, 9) if compress else payload
    scrambled = legacy_scramble(stored)
    header = b"resource\0" + b"\0\0\0" + struct.pack("<iiiii", 32, 4096, 1 if compress else 0, len(scrambled), unpacked)
    assert len(header) == 32
    return header + scrambled


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "expected"), exist_ok=True)
    text = b"Small stored entry, even length!"
    odd = pseudo_random(257, 7)
    preset = b"FXPR" + pseudo_random(3000, 11)
    big = (b"filmstrip " * 2000) + pseudo_random(500, 3)
    entries = [
        ("presets/Default Preset.fxPreset", preset, True),
        ("knob.png", odd, False),
        ("Case.txt", text, False),
        ("big/filmstrip.bin", big, True),
        ("empty.bin", b"", False),
        ("knob.png", b"second entry of the same name", False),
    ]
    manifest = []
    expected = []
    for name, payload, _ in entries:
        if name not in [m[1] for m in manifest]:
            manifest.append(("fixture.res2", name, len(expected)))
            expected.append(payload)
    with open(os.path.join(out, "fixture.res2"), "wb") as f:
        f.write(resource2(entries))

    chunks = [("bitmaps/back.png", pseudo_random(1001, 5)), ("a", b"x"), ("presets/p1.fxPreset", b"P" * 64)]
    for fname, compress in (("legacy_packed.res", True), ("legacy_stored.res", False)):
        with open(os.path.join(out, fname), "wb") as f:
            f.write(legacy(chunks, compress))
        for name, body in chunks:
            manifest.append((fname, name, len(expected)))
            expected.append(body)

    for i, payload in enumerate(expected):
        with open(os.path.join(out, "expected", "%d.bin" % i), "wb") as f:
            f.write(payload)
    with open(os.path.join(out, "manifest.txt"), "w", encoding="utf-8") as f:
        for blob, name, i in manifest:
            f.write("%s\t%s\t%d\n" % (blob, name, i))


if __name__ == "__main__":
    main()
