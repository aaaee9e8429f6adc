#!/usr/bin/python3
"""Independent encoder and decoder of the "ppCh" parameter chunk, with zlib and struct only.

  ppch_reference.py encode OUT [--raw] [--prefix N]  records from stdin, one "id<TAB>value<TAB>min<TAB>max"
  ppch_reference.py decode IN                        prints the records in the same form (hex floats)
"""
import struct
import sys
import zlib

HEADER = struct.Struct("<20s7i")  # tag, header size, version, compressed, stored, raw, record size, count
RECORD = struct.Struct("<52s3f")


def encode(records, raw=False, prefix=0):
    payload = b"".join(RECORD.pack(i.encode(), v, lo, hi) for i, v, lo, hi in records)
    stored = payload if raw else zlib.compress(payload, 9)
    header = HEADER.pack(b"ppCh", 48, 4096, 0 if raw else 1, len(stored), len(payload), 64, len(records))
    return bytes((n * 7) % 251 + 1 for n in range(prefix)) + header + stored


def decode(data):
    at = data.find(b"ppCh\0")
    if at < 0:
        raise ValueError("no tag")
    tag, hsize, version, compressed, stored, raw, rsize, count = HEADER.unpack_from(data, at)
    body = data[at + hsize : at + hsize + stored]
    if len(body) != stored or rsize != 64 or count * 64 != raw:
        raise ValueError("inconsistent header")
    payload = zlib.decompress(body) if compressed else body
    if len(payload) != raw:
        raise ValueError("payload length")
    out = []
    for n in range(count):
        ident, v, lo, hi = RECORD.unpack_from(payload, n * 64)
        if b"\0" not in ident:
            raise ValueError("unterminated id")
        out.append((ident.split(b"\0")[0].decode(), v, lo, hi))
    return out


def main():
    if sys.argv[1] == "encode":
        records = []
        for line in sys.stdin:
            if line.strip():
                i, v, lo, hi = line.rstrip("\n").split("\t")
                records.append((i, float.fromhex(v), float.fromhex(lo), float.fromhex(hi)))
        prefix = int(sys.argv[sys.argv.index("--prefix") + 1]) if "--prefix" in sys.argv else 0
        with open(sys.argv[2], "wb") as f:
            f.write(encode(records, "--raw" in sys.argv, prefix))
    else:
        with open(sys.argv[2], "rb") as f:
            for i, v, lo, hi in decode(f.read()):
                print("%s\t%s\t%s\t%s" % (i, v.hex(), lo.hex(), hi.hex()))


if __name__ == "__main__":
    main()
