#!/usr/bin/python3
"""Writes a convolution bundle's VST 3 state holding a short response, with struct and zlib only:
the stream's size and program, the stored-setting container with one FX_DATA item, and in it the
"IMP_" blob (no parameter records, a decaying stereo response of FRAMES frames).

usage: convolva_state.py OUT [FRAMES]
"""
import math
import struct
import sys
import zlib

PATH_BYTES = 1024


def imp_blob(frames):
    pcm = []
    for i in range(frames):
        v = int(12000 * math.exp(-i / (frames / 6.0)) * math.cos(i * 0.37))
        pcm += [v, -v]
    param_offset = 140
    sample_offset = param_offset + 8
    params = b"PARM" + struct.pack("<I", 0)
    samples = b"SMPL" + b"convolva_state.wav".ljust(PATH_BYTES, b"\0") + struct.pack("<I", frames)
    samples += struct.pack("<%dh" % len(pcm), *pcm)
    size = sample_offset + len(samples)
    inner = bytes(128) + struct.pack("<III", size, param_offset, sample_offset) + params + samples
    assert len(inner) == size
    packed = zlib.compress(inner, 9)
    return b"IMP_" + struct.pack("<IIII", 0, len(packed) + 20, size, len(packed)) + packed


def container(items):
    payload = b""
    for name, data in items:
        encoded = name.encode() + b"\0"
        payload += struct.pack("<4sIIII", b"CSET", 0, 84 + len(data), len(encoded), len(data))
        payload += encoded.ljust(64, b"\0") + data
    head = b"ID_STORED_SETTING".ljust(32, b"\0")
    return head + struct.pack("<5I", len(payload) + 52, len(payload), len(payload), 0, len(items)) + payload


def main():
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    chunk = container([("FX_DATA", imp_blob(frames))])
    with open(sys.argv[1], "wb") as out:
        out.write(struct.pack("<ii", len(chunk), 0) + chunk)


if __name__ == "__main__":
    main()
