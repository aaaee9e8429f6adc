#!/usr/bin/python3
"""A model of the multiband distortion effect with steady parameters, written from its description:
Linkwitz-Riley bands from scipy's first-order Butterworth sections, the waveshaper, gains and mix.

manifest lines:
  mb FS F_LOW F_HIGH MIX L1 G1 L2 G2 L3 G3 M1 M2 M3 INL INR OUTL OUTR
      levels 0..1, gains in dB, mutes 0/1; the effect's output must match within single precision
"""
import os
import sys

import numpy as np
from scipy import signal


def load(d, name):
    return np.fromfile(os.path.join(d, name), dtype="<f4").astype(np.float64)


def split(x, freq, fs):
    b, a = signal.butter(1, freq, fs=fs)
    low = signal.lfilter(b, a, signal.lfilter(b, a, x))
    ap = signal.lfilter([a[1], 1.0], [1.0, a[1]], x)
    return low, ap - low, (lambda y: signal.lfilter([a[1], 1.0], [1.0, a[1]], y))


def channel(x, fs, fl, fh, mix, levels, gains, mutes):
    low_a, high_a, _ = split(x, fh, fs)
    b1, b2, ap_low = split(low_a, fl, fs)
    bands = [b1, b2, ap_low(high_a)]
    dry = bands[0] + bands[1] + bands[2]
    wet = np.zeros_like(x)
    for band, v, g_db, mute in zip(bands, levels, gains, mutes):
        c = 1.0 - v
        w = 1.0 - 3.0 * c / (2.0 * c + 1.0)
        k = 150.0 * w + 10.0
        m = 1.0 - (0.72 - 0.15 * c) * (6.5 * w / (1.0 + 5.5 * w))
        xe = band * (0.0 if mute else 1.0)
        shaped = (k + np.abs(xe)) * xe / (xe * xe + 1.0 + (k - 1.0) * np.abs(xe))
        y = np.clip((1.0 - w) * xe + w * m * shaped, -1.0, 1.0)
        wet += y * 10.0 ** (0.05 * g_db)
    return dry + (wet - dry) * mix


def main():
    d = sys.argv[1]
    bad = []
    with open(os.path.join(d, "manifest.txt")) as m:
        for line in m:
            f = line.split()
            if not f:
                continue
            fs, fl, fh, mix = map(float, f[1:5])
            levels = [float(f[5]), float(f[7]), float(f[9])]
            gains = [float(f[6]), float(f[8]), float(f[10])]
            mutes = [int(f[11]), int(f[12]), int(f[13])]
            for xin, yout in ((f[14], f[16]), (f[15], f[17])):
                x, y = load(d, xin), load(d, yout)
                want = channel(x, fs, fl, fh, mix, levels, gains, mutes)
                err = np.max(np.abs(y - want))
                scale = max(1.0, np.max(np.abs(want)))
                if err > 2e-4 * scale:
                    bad.append("%s: max error %.3g (at %d)" % (" ".join(f[:14]), err, int(np.argmax(np.abs(y - want)))))
    for b in bad:
        print(b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
