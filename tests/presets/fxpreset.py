#!/usr/bin/python3
"""Reads and writes .fxPreset files on its own, with struct and zlib only.

  fxpreset.py read FILE                      prints effect=, name=, length=, then id=value per record
  fxpreset.py write FILE EFFECT NAME [ID=VALUE...] [--raw-length N]

A preset is a 200-byte header (effect name in 65 bytes, preset name in 128, 3 zero bytes, a signed
little-endian body length) and a body: the "ppCh" parameter chunk (a 48-byte header and
zlib-compressed 64-byte records: id in 52 bytes, value, minimum, maximum as floats), or for an effect
with a chunk of its own a stored-setting container whose "PP_DATA" item holds it."""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "plugin"))
from read_chunk import container_items, parameter_records  # noqa: E402  (the host chunk's reader)

HEADER = struct.Struct("<65s128s3si")
CHUNK_HEADER = struct.Struct("<20s7i")
RECORD = struct.Struct("<52s3f")


def field(text, size):
    raw = text.encode()[:size - 1]
    return raw + b"\0" * (size - len(raw))


def ppch(records):
    raw = b"".join(RECORD.pack(field(ident, 52), value, 0.0, 1000.0) for ident, value in records)
    stored = zlib.compress(raw, 9)
    header = CHUNK_HEADER.pack(b"ppCh" + b"\0" * 16, 48, 4096, 1, len(stored), len(raw), 64, len(records))
    return header + stored


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    effect, name, pad, length = HEADER.unpack_from(data, 0)
    body = data[200:200 + length]
    print("effect=" + effect.split(b"\0", 1)[0].decode())
    print("name=" + name.split(b"\0", 1)[0].decode())
    print("pad=" + pad.hex())
    print("length=%d" % length)
    print("body=%d" % len(data[200:]))
    if body.startswith(b"ID_STORED_SETTING"):
        body = dict(container_items(body))["PP_DATA"]
    tag, header_size, version, compressed, stored, raw, record_size, count = CHUNK_HEADER.unpack_from(body, 0)
    if tag.split(b"\0", 1)[0] != b"ppCh" or header_size != 48 or record_size != 64 or raw != 64 * count:
        raise ValueError("not a parameter chunk")
    for ident, value in parameter_records(body):
        print("%s=%.6g" % (ident, value))


def write(path, effect, name, args):
    records, length = [], None
    i = 0
    while i < len(args):
        if args[i] == "--raw-length":
            length = int(args[i + 1])
            i += 2
            continue
        ident, value = args[i].split("=", 1)
        records.append((ident, float(value)))
        i += 1
    body = ppch(records)
    header = HEADER.pack(field(effect, 65), field(name, 128), b"\0\0\0", len(body) if length is None else length)
    with open(path, "wb") as f:
        f.write(header + body)


def main():
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])


if __name__ == "__main__":
    main()
