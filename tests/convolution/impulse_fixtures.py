#!/usr/bin/env python3
"""Writes WAV/AIFF impulse fixtures of our own into a folder, with the samples that made them.

For every file NAME it writes NAME.expected (float32 little-endian, interleaved left/right, as the
reader should decode it) and one manifest line:
    NAME KIND LOADS HASDATA RATE FRAMES TOLERANCE
"""
import math
import os
import struct
import sys

import numpy as np

RNG = np.random.default_rng(7)


def chunk(cid, payload, size=None, pad=True):
    size = len(payload) if size is None else size
    out = cid + struct.pack('<I', size) + payload
    if pad and len(payload) % 2:
        out += b'\0'
    return out


def bchunk(cid, payload, size=None, pad=True):
    size = len(payload) if size is None else size
    out = cid + struct.pack('>I', size) + payload
    if pad and len(payload) % 2:
        out += b'\0'
    return out


def riff(chunks, riff_size=None):
    body = b'WAVE' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body) if riff_size is None else riff_size) + body


def fmt(channels, rate, bits, align=None, tag=1, extensible=False):
    align = channels * bits // 8 if align is None else align
    data = struct.pack('<HHIIHH', 0xFFFE if extensible else tag, channels, rate, rate * align, align, bits)
    if extensible:
        guid = struct.pack('<H', 3 if bits == 32 else 1) + b'\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71'
        data += struct.pack('<HHI', 22, bits, 3) + guid
    return chunk(b'fmt ', data)


def ieee_extended(rate):
    if rate == 0:
        return b'\0' * 10
    m, e = math.frexp(rate)  # rate = m * 2^e, 0.5 <= m < 1
    exponent = e - 1 + 16383
    mantissa = int(m * 2 * (1 << 63))
    return struct.pack('>HQ', exponent, mantissa)


def form(kind, chunks, form_size=None):
    body = kind + b''.join(chunks)
    return b'FORM' + struct.pack('>I', len(body) if form_size is None else form_size) + body


def comm(channels, frames, bits, rate, compression=None):
    data = struct.pack('>hIh', channels, frames, bits) + ieee_extended(rate)
    if compression is not None:
        data += compression + b'\x00\x00'
    return bchunk(b'COMM', data)


def ssnd(payload, size=None):
    return bchunk(b'SSND', struct.pack('>II', 0, 0) + payload, size)


def ints(frames, channels, bits):
    top = (1 << (bits - 1)) - 1
    return RNG.integers(-top - 1, top + 1, size=(frames, channels), dtype=np.int64)


def pack_int(samples, bits, big=False):
    out = bytearray()
    nbytes = bits // 8
    for v in samples.reshape(-1):
        b = int(v).to_bytes(nbytes, 'big' if big else 'little', signed=True)
        out += b
    return bytes(out)


def stereo_of(values, channels):
    """The reader's channel rule: 2 channels as they are, others give the first one twice."""
    if channels == 2:
        return values[:, :2]
    return np.stack([values[:, 0], values[:, 0]], axis=1)


class Writer:
    def __init__(self, folder):
        self.folder = folder
        self.lines = []

    def add(self, name, kind, blob, loads, expected=None, rate=0, tol=0.0):
        with open(os.path.join(self.folder, name), 'wb') as f:
            f.write(blob)
        frames = -1
        if expected is not None:
            expected = np.asarray(expected, dtype='<f4').reshape(-1, 2)
            expected.tofile(os.path.join(self.folder, name + '.expected'))
            frames = len(expected)
        self.lines.append(f'{name} {kind} {int(loads)} {int(expected is not None)} {rate} {frames} {tol}')

    def finish(self):
        with open(os.path.join(self.folder, 'manifest.txt'), 'w') as f:
            f.write('\n'.join(self.lines) + '\n')


def wav_fixtures(w):
    # Mono 16-bit: both channels the same, divided by 32767.
    v = ints(300, 1, 16)
    w.add('mono16.wav', 'wav', riff([fmt(1, 44100, 16), chunk(b'data', pack_int(v, 16))]), True,
          stereo_of(v / 32767.0, 1), 44100, 1e-7)
    # Four channels, 24-bit packed: channels 1 and 2.
    v = ints(200, 4, 24)
    w.add('quad24.wav', 'wav', riff([fmt(4, 48000, 24), chunk(b'data', pack_int(v, 24))]), True,
          v[:, :2] / 8388608.0, 48000, 1e-7)
    # Four channels, 16-bit: channel 1 twice.
    v = ints(200, 4, 16)
    w.add('quad16.wav', 'wav', riff([fmt(4, 44100, 16), chunk(b'data', pack_int(v, 16))]), True,
          stereo_of(v / 32767.0, 4), 44100, 1e-7)
    # 8-bit: 128 is silence, 255 is 127/128.
    raw = bytes([128, 255, 0, 128, 200, 17])
    w.add('stereo8.wav', 'wav', riff([fmt(2, 22050, 8), chunk(b'data', raw)]), True,
          [(b - 128) / 128.0 for b in raw], 22050, 1e-7)
    # Extensible float, "fmt " after "data", an odd-sized LIST INFO in between, an odd junk chunk.
    f = (RNG.random((150, 2)) * 1.8 - 0.9).astype('<f4')
    info = b'INFO' + chunk(b'INAM', b'Our hall\0') + chunk(b'ICMT', b'odd!\0')
    w.add('ext_float_order.wav', 'wav',
          riff([chunk(b'data', f.tobytes()), chunk(b'junk', b'abc'), chunk(b'LIST', info),
                fmt(2, 96000, 32, extensible=True)]), True, f, 96000, 0.0)
    # 24 bits in a 4-byte container (block align 8): valid bits at the top.
    v = ints(100, 2, 24)
    w.add('ext24in32.wav', 'wav', riff([fmt(2, 44100, 24, align=8, extensible=True),
                                       chunk(b'data', pack_int(v * 256, 32))]), True, v / 8388608.0, 44100,
          1e-7)
    # Streamed file: RIFF and data sizes of 0xFFFFFFFF; data runs to the end of the file.
    v = ints(120, 2, 16)
    w.add('streamed.wav', 'wav', riff([fmt(2, 44100, 16), chunk(b'data', pack_int(v, 16), size=0xFFFFFFFF)],
                                      riff_size=0xFFFFFFFF), True, v / 32767.0, 44100, 1e-7)
    # Truncated: data claims 1000 frames but holds 300 and half a frame.
    v = ints(300, 2, 16)
    w.add('truncated.wav', 'wav', riff([fmt(2, 44100, 16), chunk(b'data', pack_int(v, 16) + b'\1\2', size=4000)]),
          True, v / 32767.0, 44100, 1e-7)
    # 12 bits per sample: a file of silence that still loads.
    w.add('twelve.wav', 'wav', riff([fmt(2, 44100, 12, align=4), chunk(b'data', b'\x55' * 40)]), True,
          np.zeros((10, 2)), 44100, 0.0)
    # Block align 0 yields no frames.
    w.add('align0.wav', 'wav', riff([fmt(2, 44100, 16, align=0), chunk(b'data', b'\1' * 40)]), True,
          np.zeros((0, 2)), 44100, 0.0)
    # Block align smaller than one frame's decode: never reads past the chunk.
    v = ints(10, 2, 16)
    w.add('align1.wav', 'wav', riff([fmt(2, 44100, 16, align=1), chunk(b'data', pack_int(v, 16)[:7])]), True,
          [(int.from_bytes(pack_int(v, 16)[i:i + 2], 'little', signed=True) / 32767.0,
            int.from_bytes(pack_int(v, 16)[i + 2:i + 4], 'little', signed=True) / 32767.0) for i in range(4)],
          44100, 1e-7)
    # Integer PCM read as float by design: non-finite values become 0.
    f = np.array([[np.nan, 0.5], [np.inf, -np.inf], [0.25, -0.25]], dtype='<f4')
    w.add('nonfinite.wav', 'wav', riff([fmt(2, 44100, 32, tag=3), chunk(b'data', f.tobytes())]), True,
          [0, 0.5, 0, 0, 0.25, -0.25], 44100, 0.0)
    # INFO entries whose sizes lie: the reader stays inside the list.
    info = b'INFO' + b'INAM' + struct.pack('<I', 0xFFFFFFF0) + b'abc'
    w.add('liar_info.wav', 'wav', riff([fmt(1, 44100, 16), chunk(b'LIST', info), chunk(b'data', b'\0\0' * 4)]),
          True, np.zeros((4, 2)), 44100, 0.0)
    # Failures.
    w.add('not_riff.wav', 'wav', b'RIFX' + riff([])[4:], False)
    w.add('not_wave.wav', 'wav', b'RIFF\x04\0\0\0AVI ', False)
    w.add('no_data.wav', 'wav', riff([fmt(2, 44100, 16)]), False)
    w.add('no_fmt.wav', 'wav', riff([chunk(b'data', b'\0' * 8)]), False)
    w.add('short_fmt.wav', 'wav', riff([chunk(b'fmt ', b'\1\0\2\0\x44\xac\0\0'), chunk(b'data', b'\0' * 8)]), False)
    w.add('empty.wav', 'wav', b'', False)
    w.add('header_only.wav', 'wav', b'RIFF\xff\xff\xff\xffWAVE', False)
    w.add('huge_chunk.wav', 'wav', riff([fmt(2, 44100, 16), chunk(b'junk', b'x' * 10, size=0xFFFFFFF0)]), False)


def aiff_fixtures(w):
    v = ints(250, 2, 16)
    w.add('stereo16.aiff', 'aiff', form(b'AIFF', [comm(2, 250, 16, 44100), ssnd(pack_int(v, 16, True))]), True,
          v / 32767.0, 44100, 1e-7)
    v = ints(100, 1, 8)
    w.add('mono8.aif', 'aiff', form(b'AIFF', [comm(1, 100, 8, 48000), ssnd(pack_int(v, 8, True))]), True,
          stereo_of(v / 128.0, 1), 48000, 1e-7)
    # Odd-sized chunk before the sound; 24-bit with three channels.
    v = ints(80, 3, 24)
    w.add('tri24_odd.aiff', 'aiff',
          form(b'AIFF', [bchunk(b'NAME', b'odd'), comm(3, 80, 24, 88200), ssnd(pack_int(v, 24, True))]), True,
          v[:, :2] / 8388608.0, 88200, 1e-7)
    f = (RNG.random((90, 2)) * 1.8 - 0.9).astype('>f4')
    w.add('float32.aiff', 'aiff', form(b'AIFF', [comm(2, 90, 32, 44100), ssnd(f.tobytes())]), True, f, 44100, 0.0)
    w.add('fl32.aif', 'aiff',
          form(b'AIFC', [bchunk(b'FVER', struct.pack('>I', 0xA2805140)), comm(2, 90, 32, 44100, b'fl32'),
                         ssnd(f.tobytes())]), True, f, 44100, 0.0)
    # COMM claims more frames than SSND holds; SSND size is 0xFFFFFFFF.
    v = ints(60, 2, 16)
    w.add('short_ssnd.aiff', 'aiff',
          form(b'AIFF', [comm(2, 100000, 16, 44100), ssnd(pack_int(v, 16, True), size=0xFFFFFFFF)],
               form_size=0xFFFFFFFF), True, v / 32767.0, 44100, 1e-7)
    w.add('minus_channels.aiff', 'aiff', form(b'AIFF', [comm(-2, 10, 16, 44100), ssnd(b'\0' * 40)]), True,
          None, 44100)
    w.add('none.aifc', 'aiff', form(b'AIFC', [comm(2, 10, 16, 44100, b'NONE'), ssnd(b'\0' * 40)]), False)
    w.add('sowt.aifc', 'aiff', form(b'AIFC', [comm(2, 10, 16, 44100, b'sowt'), ssnd(b'\0' * 40)]), False)
    w.add('short_comm.aiff', 'aiff', form(b'AIFF', [bchunk(b'COMM', b'\0\2\0\0'), ssnd(b'\0' * 40)]), False)
    w.add('short_comm.aifc', 'aiff', form(b'AIFC', [comm(2, 10, 16, 44100), ssnd(b'\0' * 40)]), False)
    w.add('no_ssnd.aiff', 'aiff', form(b'AIFF', [comm(2, 10, 16, 44100)]), False)
    w.add('no_comm.aiff', 'aiff', form(b'AIFF', [ssnd(b'\0' * 40)]), False)
    w.add('not_form.aiff', 'aiff', b'RIFF' + form(b'AIFF', [])[4:], False)
    w.add('not_aiff.aiff', 'aiff', form(b'8SVX', []), False)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    w = Writer(folder)
    wav_fixtures(w)
    aiff_fixtures(w)
    w.finish()


if __name__ == '__main__':
    main()
