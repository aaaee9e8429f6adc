#!/usr/bin/python3
"""Checks the equalizer's bands against the audio-EQ cookbook responses, built here the other way
round: the analog prototype of each type, prewarped to the band frequency and mapped by
scipy.signal.bilinear.

manifest lines:
  band TYPE FREQ QVALUE GAIN FS b0 b1 b2 a1 a2     one band's coefficients (divided by a0)
  chain FS IN OUT N (TYPE FREQ QVALUE GAIN)xN      the effect's output for noise through N bands
"""
import math
import os
import sys

import numpy as np
from scipy import signal

failures = []


def load(d, name):
    return np.fromfile(os.path.join(d, name), dtype="<f4").astype(np.float64)


def reference(kind, freq, qvalue, gain, fs):
    """Digital (b, a) of one band, a[0] = 1."""
    f = min(max(freq, 5.0), 0.5 * fs - 50.0)
    w0 = 2 * math.pi * f / fs
    q = float(np.float32(np.float32(qvalue) * np.float32(4.0)) + 0.1)
    q = float(np.float32(q))
    A = 10.0 ** (gain / 40.0)
    if kind == 0:
        # The bandwidth in octaves as the analog Q of the same digital band.
        q = 1.0 / (2.0 * math.sinh(math.log(2.0) / 2.0 * q * w0 / math.sin(w0)))
        num, den = [1.0, A / q, 1.0], [1.0, 1.0 / (A * q), 1.0]
    elif kind == 1:
        r = math.sqrt(A) / q
        num, den = [A, A * r, A * A], [A, r, 1.0]
    elif kind == 2:
        r = math.sqrt(A) / q
        num, den = [A * A, A * r, A], [1.0, r, A]
    elif kind == 3:
        num, den = [0.0, 0.0, 1.0], [1.0, 1.0 / q, 1.0]
    elif kind == 4:
        num, den = [1.0, 0.0, 0.0], [1.0, 1.0 / q, 1.0]
    else:
        return np.array([1.0, 0.0, 0.0]), np.array([1.0, 0.0, 0.0])
    wa = 2.0 * fs * math.tan(w0 / 2.0)
    scale = lambda p: [p[0] / wa ** 2, p[1] / wa, p[2]]
    b, a = signal.bilinear(scale(num), scale(den), fs)
    return b / a[0], a / a[0]


def check_band(f):
    kind, freq, qv, gain, fs = int(f[1]), float(f[2]), float(f[3]), float(f[4]), float(f[5])
    ours = np.array([float(v) for v in f[6:11]])
    b, a = reference(kind, freq, qv, gain, fs)
    want = np.array([b[0], b[1], b[2], a[1], a[2]])
    tag = " ".join(f[:6])
    if np.max(np.abs(ours - want)) > 2e-6 * max(1.0, np.max(np.abs(want))):
        failures.append("%s: coefficients %s, cookbook %s" % (tag, ours, want))
    w = np.geomspace(10.0, 0.49 * fs, 300)
    h_ours = signal.freqz([ours[0], ours[1], ours[2]], [1.0, ours[3], ours[4]], worN=w, fs=fs)[1]
    h_ref = signal.freqz(b, a, worN=w, fs=fs)[1]
    keep = np.abs(h_ref) > 1e-4
    db = np.abs(20 * np.log10(np.abs(h_ours[keep]) / np.abs(h_ref[keep])))
    # The coefficients are kept in single precision, which moves low bands by a few hundredths of a dB.
    if np.max(db) > 0.1:
        failures.append("%s: response off by %.4f dB" % (tag, np.max(db)))


def check_chain(d, f):
    fs = float(f[1])
    x, y = load(d, f[2]), load(d, f[3])
    n = int(f[4])
    want = x.copy()
    for i in range(n):
        kind, freq, qv, gain = f[5 + 4 * i:9 + 4 * i]
        b, a = reference(int(kind), float(freq), float(qv), float(gain), fs)
        want = signal.lfilter(b, a, want)
    err = np.max(np.abs(y - want))
    if err > 1e-4 * max(1.0, np.max(np.abs(want))):
        failures.append("chain %s: max error %.3g" % (" ".join(f[4:]), err))


def main():
    d = sys.argv[1]
    with open(os.path.join(d, "manifest.txt")) as m:
        for line in m:
            f = line.split()
            if not f:
                continue
            if f[0] == "band":
                check_band(f)
            elif f[0] == "chain":
                check_chain(d, f)
            else:
                failures.append("unknown line " + f[0])
    for msg in failures:
        print(msg)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
