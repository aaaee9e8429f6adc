#!/usr/bin/python3
"""Decodes a plug-in host chunk on its own, with zlib and struct only, and prints one line per fact:
the container's item names, the preset name and every parameter record as id=value."""

import struct
import sys
import zlib


def container_items(blob):
    ident = blob[:32].split(b"\0", 1)[0]
    if ident != b"ID_STORED_SETTING":
        raise ValueError("not a stored-setting container")
    total, stored, raw, compressed, count = struct.unpack_from("<5I", blob, 32)
    if total != stored + 52 or total > len(blob):
        raise ValueError("sizes disagree")
    payload = blob[52:52 + stored]
    if compressed:
        payload = zlib.decompress(payload)
    if len(payload) != raw:
        raise ValueError("payload length")
    items, pos = [], 0
    for _ in range(count):
        tag, _reserved, size, name_size, data_size = struct.unpack_from("<4sIIII", payload, pos)
        if tag != b"CSET" or size != 84 + data_size:
            raise ValueError("bad item")
        name = payload[pos + 20:pos + 20 + name_size].split(b"\0", 1)[0].decode()
        items.append((name, payload[pos + 84:pos + size]))
        pos += size
    return items


def parameter_records(chunk):
    start = chunk.find(b"ppCh\0")
    header = chunk[start:start + 48]
    header_size, version, compressed, stored, raw, record_size, count = struct.unpack_from("<7i", header, 20)
    body = chunk[start + header_size:start + header_size + stored]
    if compressed:
        body = zlib.decompress(body)
    for i in range(count):
        record = body[i * record_size:(i + 1) * record_size]
        ident = record[:52].split(b"\0", 1)[0].decode()
        value, minimum, maximum = struct.unpack_from("<3f", record, 52)
        yield ident, value


def main():
    with open(sys.argv[1], "rb") as f:
        blob = f.read()
    items = container_items(blob)
    print("items=" + ",".join(name for name, _ in items))
    for name, data in items:
        if name == "PRESET_NAME":
            print("PRESET_NAME=" + data.split(b"\0", 1)[0].decode())
        elif name == "FX_DATA":
            for ident, value in parameter_records(data):
                print("%s=%.6g" % (ident, value))


if __name__ == "__main__":
    main()
