#!/usr/bin/env python3
"""An independent reader of the "IMP_" blob (zlib + struct only).

Usage: imp_reader.py BLOB OUT_PREFIX
Writes OUT_PREFIX.params (one line per record: name value min max), OUT_PREFIX.path and
OUT_PREFIX.samples (float32 little-endian, interleaved left/right, decoded as s / 32768).
"""
import struct
import sys
import zlib


def main():
    blob = open(sys.argv[1], 'rb').read()
    prefix = sys.argv[2]
    assert blob[:4] == b'IMP_', 'magic'
    total, size, csize = struct.unpack_from('<III', blob, 8)
    assert total == csize + 20 == len(blob), 'lengths'
    inner = zlib.decompress(blob[20:20 + csize])
    assert len(inner) == size, 'inner size'
    stored_size, poff, soff = struct.unpack_from('<III', inner, 128)
    assert stored_size == size
    assert inner[poff:poff + 4] == b'PARM'
    count = struct.unpack_from('<I', inner, poff + 4)[0]
    with open(prefix + '.params', 'w') as out:
        for i in range(count):
            rec = poff + 8 + 140 * i
            name = inner[rec:rec + 128].split(b'\0')[0].decode()
            value, lo, hi = struct.unpack_from('<fff', inner, rec + 128)
            out.write(f'{name} {value!r} {lo!r} {hi!r}\n')
    assert soff == poff + 8 + 140 * count
    assert inner[soff:soff + 4] == b'SMPL'
    path = inner[soff + 4:soff + 1028].split(b'\0')[0]
    open(prefix + '.path', 'wb').write(path)
    frames = struct.unpack_from('<I', inner, soff + 1028)[0]
    assert size == 140 * count + 4 * frames + 1180
    pcm = struct.unpack_from(f'<{2 * frames}h', inner, soff + 1032)
    open(prefix + '.samples', 'wb').write(struct.pack(f'<{2 * frames}f', *[s / 32768.0 for s in pcm]))


if __name__ == '__main__':
    main()
